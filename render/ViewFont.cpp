/*
 * Builds the view's font from a family list, Qt taking the first installed family, and gives its
 * black colour.
 */
#include "render/ViewFont.h"

#include <QString>
#include <QStringList>

QFont MakeViewFont() {
    QFont font;
    font.setFamilies({QString::fromUtf8("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
    font.setPixelSize(ViewFontPixelSize);
    font.setBold(false);
    font.setItalic(false);
    return font;
}

QColor ViewFontColor() { return QColor(0, 0, 0); }
