/*
 * Builds the pictures of the window's tool buttons. Some are painted with QPainter on transparent
 * square pixmaps, and the rest are taken from the application's current Qt style. Blank supplies
 * the empty canvas, and Magnifier draws both zoom icons, which differ only in one stroke. Each
 * call builds a new picture, and no state is kept between calls.
 */
#include "app/Icons.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace icons {
namespace {
// Starts each drawn picture fully transparent, because the content of a new QPixmap is undefined
// and would otherwise show around the strokes.
QPixmap Blank(int size) {
    QPixmap p(size, size);
    p.fill(Qt::transparent);
    return p;
}

// Draws an 11-pixel lens circle at (2,2), a 3-pixel round-capped handle from (12,12) to (18,18),
// and a blue bar across the lens centre at y 7.5. `plus` adds the vertical bar through x 7.5, so
// zoom-in and zoom-out differ only in that stroke.
QIcon Magnifier(bool plus) {
    QPixmap p = Blank(20);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(40, 40, 40), 2));
    g.drawEllipse(QRectF(2, 2, 11, 11));
    g.setPen(QPen(QColor(40, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(12, 12), QPointF(18, 18));
    g.setPen(QPen(QColor(0, 90, 200), 2));
    g.drawLine(QPointF(5, 7.5), QPointF(10, 7.5));
    if (plus) g.drawLine(QPointF(7.5, 5), QPointF(7.5, 10));
    return QIcon(p);
}
}  // namespace

QIcon LoadRun() { return QApplication::style()->standardIcon(QStyle::SP_DialogOpenButton); }

// Draws a 9 x 9 red cross without antialiasing, so its one-pixel diagonals stay sharp when the
// slot buttons show it at 7 x 7.
QIcon DeleteRun() {
    QPixmap p = Blank(9);
    QPainter g(&p);
    g.setPen(QPen(QColor(200, 0, 0), 1));
    g.drawLine(1, 1, 7, 7);
    g.drawLine(7, 1, 1, 7);
    return QIcon(p);
}

QIcon ZoomIn() { return Magnifier(true); }
QIcon ZoomOut() { return Magnifier(false); }

QIcon LoadCourseMap() { return QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon); }

// Any direction other than right, left or down falls to the default, so Qt::UpArrow and also
// Qt::NoArrow both get the up arrow.
QIcon Shift(Qt::ArrowType direction) {
    switch (direction) {
        case Qt::RightArrow:
            return QApplication::style()->standardIcon(QStyle::SP_ArrowRight);
        case Qt::LeftArrow:
            return QApplication::style()->standardIcon(QStyle::SP_ArrowLeft);
        case Qt::DownArrow:
            return QApplication::style()->standardIcon(QStyle::SP_ArrowDown);
        default:
            return QApplication::style()->standardIcon(QStyle::SP_ArrowUp);
    }
}

// A dotted red diagonal across the whole square, with a shorter solid red stroke above it, both
// drawn without smoothing.
QPixmap Deceleration() {
    QPixmap p = Blank(16);
    QPainter g(&p);
    g.setPen(QPen(QColor(255, 0, 0), 1, Qt::DotLine));
    g.drawLine(1, 13, 14, 2);
    g.setPen(QPen(QColor(255, 0, 0), 1));
    g.drawLine(1, 8, 7, 3);
    return p;
}

// With the 3-pixel pen centred on the 2.5 to 13.5 by 3.5 to 12.5 outline, the stroke spans x 1 to
// 15 and y 2 to 14, so it stays inside the 16 x 16 square.
QPixmap Course() {
    QPixmap p = Blank(16);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(150, 150, 150), 3));
    g.drawRoundedRect(QRectF(2.5, 3.5, 11, 9), 4, 4);
    return p;
}
}  // namespace icons
