/*
 * Builds the main window and ties its widgets to the model and to a set of controllers. TFormMain
 * owns a TModel made from the edition. The constructor places the controls at fixed positions
 * shifted by the edition's offsets, then creates the controllers, each holding the form by
 * reference. FormCreate then reads the folders and the saved compressor choice, and only after
 * that is the analysis controller made. Loading a run goes through LoadDtb, ShowRunAdded,
 * ShowSlots and a repaint; removing one tells Edit before RemoveSlot. Closing during any of three
 * exports cancels the export and waits for ExportEnded.
 */
#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AnalysisController.h"
#include "app/Icons.h"
#include "app/MainWindowComposite.h"
#include "app/MainWindowEdit.h"
#include "app/MainWindowFiles.h"
#include "app/MainWindowLanguage.h"
#include "app/MainWindowOutput.h"
#include "app/MainWindowPlayback.h"
#include "app/MainWindowProgress.h"
#include "app/MainWindowSessions.h"
#include "app/MainWindowUnits.h"
#include "app/Messages.h"
#include "app/OutputChoice.h"
#include "app/Settings.h"
#include "app/SideBySideDialog.h"
#include "app/StatusBar.h"
#include "app/UserPreferences.h"
#include "export/ExportRun.h"
#include "render/Overlay.h"
#include "render/Traces.h"
#include "render/ViewFont.h"
#include "rundata/RunLoader.h"
#include "rundata/Slots.h"

// The painter exists only during this event, so the receiver (PaintView) must draw while the
// signal runs; a same-thread connection calls it directly.
void TPaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    emit Painted(painter);
}

// Passes the press position in the view box, rounded to whole pixels, for every mouse button, not
// only the left one.
void TPaintBox::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit MouseDown(event->button(), p.x(), p.y());
}

// Only the left button counts as a click; other buttons do nothing.
void TClickPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit Clicked();
}

namespace {
// Fixed places of the window (kestr2aviHD2's; the lower row and the right column move per edition).
constexpr int LowerRowTopRef = 115;
// Vertical step between slots: slot k's delete button is at y 8 + 18k and its label at y 4 + 18k.
constexpr int SlotPitch = 18;
constexpr int ToolSize = 25;
constexpr int RightColumnWidth = 145;
constexpr int ProgressTop = 75;
constexpr int ViewMargin = 3;  // Panel2 inside the scroll box
// One start colour per slot, up to MaxSlotsLimit. ShowRunAdded replaces it with the slot's own
// colour when the edition asks for that.
const QColor StartLabelColours[MaxSlotsLimit] = {QColor(255, 0, 0),   QColor(0, 0, 255),
                                                 QColor(0, 128, 128), QColor(128, 128, 0),
                                                 QColor(128, 128, 0), QColor(128, 128, 0)};

// `flat` becomes autoRaise, so the button's frame shows only under the pointer. NoFocus keeps
// keyboard focus away from the button when it is clicked.
QToolButton* MakeToolButton(QWidget* parent, const char* name, QRect geometry, const QString& hint,
                            bool flat) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    b->setToolTip(hint);
    b->setAutoRaise(flat);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Changes only the text colour in this label's palette.
void SetLabelColour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}
}  // namespace

// Runs in this order because the controllers take *this and so come after CreateControls. Quit is
// added to MenuFile after them, below everything added before this point. With no dialogs given, a
// default TDialogs is used.
TFormMain::TFormMain(const TEdition& edition, std::shared_ptr<TDialogs> dialogs, TFormPlaces places)
    : model_(edition),
      dialogs_(dialogs ? std::move(dialogs) : std::make_shared<TDialogs>()),
      places_(std::move(places)) {
    SetUpExportWriter(AviWriter, edition);
    // The progress callback ignores its arguments and only forwards to AviWriterProgress.
    AviWriter.SetOnProgress([this](TAviWriter&, int, bool&) { AviWriterProgress(); });
    CreateControls();
    Output = new TOutputController(*this);
    Sessions = new TSessionsController(*this);
    Files = new TFilesController(*this);
    Language = new TLanguageController(*this);
    Units = new TUnitsController(*this);
    Edit = new TEditController(*this);
    MenuFile->addSeparator();
    ActionQuit = MenuFile->addAction(tr("終了(&X)"));
    ActionQuit->setObjectName(QStringLiteral("ActionQuit"));
    ActionQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));  // not every platform has one
    connect(ActionQuit, &QAction::triggered, this, &QWidget::close);
    MenuHelp = MenuBar->addMenu(tr("ヘルプ(&H)"));
    ActionKeys = MenuHelp->addAction(tr("キー操作(&K)"));
    ActionKeys->setObjectName(QStringLiteral("ActionKeys"));
    ActionKeys->setShortcut(QKeySequence::HelpContents);
    connect(ActionKeys, &QAction::triggered, this, &TFormMain::KeysClick);
    // The keys go to the window, not to the compressor list that would take the first focus.
    PaintBoxView->setFocusPolicy(Qt::ClickFocus);
    PaintBoxView->setFocus();
    FormCreate();
    // Created last. ShowSlots checks analysis_ for null, so it can run before this line, during
    // FormCreate.
    analysis_ = new TAnalysisController(*this);
}

TFormMain::~TFormMain() = default;

void TFormMain::CreateControls() {
    const TEdition& e = model_.Edition;
    // How far the edition's lower row lies from 115. For example, LowerRowTop 130 gives dy 15,
    // which moves Image1 from y 119 to y 134.
    const int dy = e.LowerRowTop - LowerRowTopRef;
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QString::fromUtf8(e.Caption.data(), qsizetype(e.Caption.size())));
    setFont(MakeViewFont());
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    if (e.HasMaximizeButton) flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
    // The original controls keep their places in the client area; the menu bar sits above it and
    // the status bar below it. The window opens at the edition's size and grows from there: the
    // view's scroll box takes what the client area gains.
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    Client->setMinimumSize(e.ClientWidth, e.ClientHeight);
    Client->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Client's events pass through this window's eventFilter first.
    Client->installEventFilter(this);
    MenuBar = new QMenuBar(this);
    MenuBar->setObjectName(QStringLiteral("MenuBar"));
    MenuFile = MenuBar->addMenu(tr("ファイル(&F)"));
    MenuView = MenuBar->addMenu(tr("表示(&V)"));
    MenuOutput = MenuBar->addMenu(tr("出力(&O)"));
    ActionLoadRun = MenuFile->addAction(tr("走行データを読み込む(&R)…"));
    ActionLoadRun->setObjectName(QStringLiteral("ActionLoadRun"));
    ActionLoadRun->setShortcut(QKeySequence::Open);
    connect(ActionLoadRun, &QAction::triggered, this, &TFormMain::SpeedButtonLoadClick);
    // Created here, before the status bar; closeEvent and StopExport both ask these two whether an
    // export is running.
    Composite = new TCompositeController(*this);
    SideBySide = new TSideBySideController(*this);
    StatusBar = new TStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->setMenuBar(MenuBar);
    frame->addWidget(Client);
    frame->addWidget(StatusBar);
    // The window's minimum becomes the client's minimum plus the menu and status bars, so the
    // window cannot shrink below the edition's size.
    frame->setSizeConstraint(QLayout::SetMinimumSize);

    Panel1 = new QFrame(Client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setGeometry(0, 0, e.ClientWidth, e.Panel1Height);

    SpeedButtonLoad =
        MakeToolButton(Panel1, "SpeedButtonLoad", {6, 6, 23, 23}, tr("走行データ読込"), false);
    SpeedButtonLoad->setIcon(icons::LoadRun());
    connect(SpeedButtonLoad, &QToolButton::clicked, this, &TFormMain::SpeedButtonLoadClick);

    // One delete button and one label per slot, MaxSlots of each. Each button stays hidden until
    // ShowSlots finds a run in its slot, and the captured k makes each button remove its own slot.
    for (int k = 0; k < model_.MaxSlots; ++k) {
        const QString n = QString::number(k + 1);
        auto* clr = MakeToolButton(Panel1, "", {38, 8 + SlotPitch * k, 9, 9}, tr("削除"), false);
        clr->setObjectName("SpeedButtonClr" + n);
        clr->setIcon(icons::DeleteRun());
        clr->setIconSize({7, 7});
        clr->hide();
        connect(clr, &QToolButton::clicked, this, [this, k] { RemoveSlotClick(k); });
        SpeedButtonClr[k] = clr;

        // "." is the empty-slot text, the same one ShowSlots writes.
        auto* label = new QLabel(QStringLiteral("."), Panel1);
        label->setObjectName("Label" + n);
        label->move(54, 4 + SlotPitch * k);
        SetLabelColour(label, StartLabelColours[k]);
        label->adjustSize();
        Label[k] = label;
    }

    // Every button in the lower row shares this top edge.
    const int row = e.LowerRowTop;
    SpeedButtonZin = MakeToolButton(Panel1, "SpeedButtonZin", {4, row, ToolSize, ToolSize},
                                    tr("ズームイン"), true);
    SpeedButtonZin->setIcon(icons::ZoomIn());
    SpeedButtonZout = MakeToolButton(Panel1, "SpeedButtonZout", {30, row, ToolSize, ToolSize},
                                     tr("ズームアウト"), true);
    SpeedButtonZout->setIcon(icons::ZoomOut());

    PanelViewRdu = new TClickPanel(Panel1);
    PanelViewRdu->setObjectName(QStringLiteral("PanelViewRdu"));
    PanelViewRdu->setGeometry(72, row, ToolSize, ToolSize);
    PanelViewRdu->setFrameStyle(QFrame::Panel | QFrame::Sunken);  // lowered bevel: display on
    Image2 = new QLabel(PanelViewRdu);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(4, 4, 16, 16);
    Image2->setPixmap(icons::Deceleration());
    Image2->setToolTip(tr("減速区間表示／非表示"));
    // The picture shows its hint; a click on it goes on to the panel (a label takes no clicks).
    connect(PanelViewRdu, &TClickPanel::Clicked, this, &TFormMain::PanelViewRduClick);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Since row is 115 + dy, y 119 + dy puts the course picture 4 pixels below the row's top edge.
    Image1->setGeometry(112, 119 + dy, 16, 16);
    Image1->setPixmap(icons::Course());

    SpeedButtonLdPth = MakeToolButton(Panel1, "SpeedButtonLdPth", {134, row, ToolSize, ToolSize},
                                      tr("コース図読込"), true);
    SpeedButtonLdPth->setIcon(icons::LoadCourseMap());
    SpeedButtonE = MakeToolButton(Panel1, "SpeedButtonE", {162, row, ToolSize, ToolSize},
                                  tr("コース図調整・右へ"), true);
    SpeedButtonE->setIcon(icons::Shift(Qt::RightArrow));
    SpeedButtonW = MakeToolButton(Panel1, "SpeedButtonW", {192, row, ToolSize, ToolSize},
                                  tr("コース図調整・左へ"), true);
    SpeedButtonW->setIcon(icons::Shift(Qt::LeftArrow));
    SpeedButtonS = MakeToolButton(Panel1, "SpeedButtonS", {222, row, ToolSize, ToolSize},
                                  tr("コース図調整・下へ"), true);
    SpeedButtonS->setIcon(icons::Shift(Qt::DownArrow));
    SpeedButtonN = MakeToolButton(Panel1, "SpeedButtonN", {252, row, ToolSize, ToolSize},
                                  tr("コース図調整・上へ"), true);
    SpeedButtonN->setIcon(icons::Shift(Qt::UpArrow));

    // Checking one speed button unchecks the others; ×1 is checked at the start.
    SpeedGroup = new QButtonGroup(this);
    SpeedGroup->setExclusive(true);
    struct SpeedDef {
        QToolButton** button;
        const char* name;
        int left;
        const char* caption;
    };
    // QT_TR_NOOP only marks the captions for extraction, and tr(s.caption) below translates them
    // at run time. "/2" is unmarked, so it is never listed for translation.
    const SpeedDef speeds[] = {{&SpeedButtonx05, "SpeedButtonx05", 290, "/2"},
                               {&SpeedButtonx1, "SpeedButtonx1", 316, QT_TR_NOOP("ｘ1")},
                               {&SpeedButtonx2, "SpeedButtonx2", 342, QT_TR_NOOP("ｘ2")},
                               {&SpeedButtonx4, "SpeedButtonx4", 368, QT_TR_NOOP("ｘ4")},
                               {&SpeedButtonx8, "SpeedButtonx8", 394, QT_TR_NOOP("ｘ8")}};
    for (const SpeedDef& s : speeds) {
        auto* b =
            MakeToolButton(Panel1, s.name, {s.left, row, ToolSize, ToolSize}, tr("再生速度"), true);
        b->setText(tr(s.caption));
        b->setCheckable(true);
        SpeedGroup->addButton(b);
        *s.button = b;
    }
    SpeedButtonx1->setChecked(true);

    // The quality list starts hidden, at its first entry.
    ComboBox3 = new QComboBox(Panel1);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox3->setGeometry(400, 48, 81, 22);
    ComboBox3->setToolTip(tr("圧縮の品質"));
    ComboBox3->addItems(QualityNames());
    ComboBox3->setCurrentIndex(0);
    ComboBox3->hide();

    LabelProgress = new QLabel(Panel1);
    LabelProgress->setObjectName(QStringLiteral("LabelProgress"));
    LabelProgress->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QFont bold = font();
    bold.setBold(true);
    LabelProgress->setFont(bold);
    // SetProgressText also places the label against the edition's ProgressRight.
    SetProgressText(QStringLiteral("."));

    const int right = e.RightColumnLeft;
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(right, 8, RightColumnWidth, 21);
    ComboBox1->setToolTip(tr("圧縮プログラムの選択"));
    ButtonSetup = new QPushButton(tr("設定"), Panel1);
    ButtonSetup->setObjectName(QStringLiteral("ButtonSetup"));
    ButtonSetup->setGeometry(right, 38, RightColumnWidth, 25);
    ButtonSetup->setToolTip(tr("圧縮の設定"));
    ButtonGo = new QPushButton(tr("AVI出力"), Panel1);
    ButtonGo->setToolTip(tr("AVI ファイルに書き出す"));
    ButtonGo->setObjectName(QStringLiteral("ButtonGo"));
    ButtonGo->setGeometry(right, 70, RightColumnWidth, 25);

    ScrollBox1 = new QScrollArea(Client);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(0, e.Panel1Height, e.ClientWidth, e.ClientHeight - e.Panel1Height);
    auto* content = new QWidget;
    // The content is the frame plus a 1-pixel bevel on each side and ViewMargin around that. For
    // example, a 640 x 480 frame gives 648 x 488.
    content->resize(e.FrameWidth + 2 + 2 * ViewMargin, e.FrameHeight + 2 + 2 * ViewMargin);
    Panel2 = new QFrame(content);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(ViewMargin, ViewMargin, e.FrameWidth + 2, e.FrameHeight + 2);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setLineWidth(1);
    Panel2->setAutoFillBackground(true);
    QPalette white = Panel2->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel2->setPalette(white);
    PaintBoxView = new TPaintBox(Panel2);
    PaintBoxView->setObjectName(QStringLiteral("PaintBoxView"));
    PaintBoxView->setGeometry(1, 1, e.FrameWidth, e.FrameHeight);
    // PaintView covers every pixel with the rendered image, so Qt skips clearing the background
    // first.
    PaintBoxView->setAttribute(Qt::WA_OpaquePaintEvent);
    connect(PaintBoxView, &TPaintBox::Painted, this, &TFormMain::PaintView);
    connect(PaintBoxView, &TPaintBox::MouseDown, this, &TFormMain::PaintBoxViewMouseDown);
    connect(SpeedButtonLdPth, &QToolButton::clicked, this, &TFormMain::SpeedButtonLdPthClick);
    connect(SpeedButtonZin, &QToolButton::clicked, this, &TFormMain::SpeedButtonZinClick);
    connect(SpeedButtonZout, &QToolButton::clicked, this, &TFormMain::SpeedButtonZoutClick);
    connect(SpeedButtonE, &QToolButton::clicked, this, &TFormMain::SpeedButtonEClick);
    connect(SpeedButtonW, &QToolButton::clicked, this, &TFormMain::SpeedButtonWClick);
    connect(SpeedButtonS, &QToolButton::clicked, this, &TFormMain::SpeedButtonSClick);
    connect(SpeedButtonN, &QToolButton::clicked, this, &TFormMain::SpeedButtonNClick);
    // All five speed buttons go to the same handler, SpeedButtonx1Click.
    for (QAbstractButton* b : SpeedGroup->buttons())
        connect(b, &QAbstractButton::clicked, this, &TFormMain::SpeedButtonx1Click);
    connect(ButtonGo, &QPushButton::clicked, this, &TFormMain::ButtonGoClick);
    connect(ButtonSetup, &QPushButton::clicked, this, &TFormMain::ButtonSetupClick);
    connect(ComboBox1, &QComboBox::activated, this, &TFormMain::ComboBox1Change);
    connect(ComboBox3, &QComboBox::activated, this, &TFormMain::ComboBox3Change);
    connect(&exportRun_, &TExportRun::Finished, this, &TFormMain::ExportFinished);
    Player = new TPlaybackController(*this);
    Progress = new TProgressController(*this);
    // The wheel is the window's, wherever the cursor is; the view's scroll box never sees it.
    QApplication::instance()->installEventFilter(this);
    ScrollBox1->setWidget(content);

    // The window is sized to its layout's minimum, then centred on the primary screen's available
    // area. With no screen, placement is left to the system.
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

namespace {
// The two places for the settings file: beside the program, and in the user's configuration folder
// (the given one, or the standard location plus "/Kestr2Avi"). model.ExeDir must already be set
// and end with '/', as FormCreate ensures before its first call.
TSettingsPlaces SettingsPlaces(const TModel& model, QString configDir) {
    const QString name = QString::fromUtf8(model.Edition.SettingsFileName.data(),
                                           qsizetype(model.Edition.SettingsFileName.size()));
    if (configDir.isEmpty())
        configDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                    QStringLiteral("/Kestr2Avi");
    return {QString::fromStdString(model.ExeDir) + name, configDir + '/' + name};
}
}  // namespace

QString TFormMain::SettingsPath() const {
    return SettingsPlaces(model_, places_.ConfigDir).Current();
}

// The saved output folder is used only while it still exists as a folder; otherwise the documents
// folder is used. The run and course folders are derived below DocumentsDir + "/Kestrane/".
void TFormMain::FormCreate() {
    QString documents = places_.DocumentsDir;
    if (documents.isEmpty())
        documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    while (documents.size() > 1 && documents.endsWith('/')) documents.chop(1);
    model_.DocumentsDir = documents.toStdString();
    const QString output = UserPreferences().value(QLatin1String(OutputFolderSetting)).toString();
    SaveAviFolder = !output.isEmpty() && QFileInfo(output).isDir() ? output : documents;
    model_.DataRootDir = model_.DocumentsDir + "/Kestrane/";
    OpenDtbFolder = QString::fromStdString(model_.DataRootDir) + "Data/";
    OpenPthFolder = QString::fromStdString(model_.DataRootDir) + "Circuit/";
    QString exeDir =
        places_.ExeDir.isEmpty() ? QCoreApplication::applicationDirPath() : places_.ExeDir;
    if (!exeDir.endsWith('/')) exeDir += '/';
    // Must come before SettingsPlaces below, which builds the first path from ExeDir.
    model_.ExeDir = exeDir.toStdString();
    QString settingsError;
    model_.SavedCodecIndex =
        ReadSavedCodecIndex(SettingsPlaces(model_, places_.ConfigDir).ToRead(), &settingsError);
    // As any failing step of the start: said once, and the start goes on with the first entry.
    if (!settingsError.isEmpty()) ShowError(WindowMessage(settingsError));

    // Runs after SavedCodecIndex has been read.
    FillCompressorList();
}

void TFormMain::FormClose() {
    QString error;
    // Said only when neither the program's folder nor the user's takes the file.
    if (!SaveSettings(SettingsPlaces(model_, places_.ConfigDir), ComboBox1->currentIndex(), error))
        ShowError(error);
}

void TFormMain::closeEvent(QCloseEvent* event) {
    const bool composite = Composite->CompositeRunning();
    const bool sideBySide = SideBySide->Running();
    if (composite || sideBySide || exportRun_.Running()) {
        // The window closes once the export has ended at its next frame; the user decides first.
        event->ignore();
        if (closeAfterExport_) return;  // already stopping
        if (!dialogs_->Confirm(this, tr("出力中です。出力を中止してウィンドウを閉じますか？")))
            return;
        // Set before StopExport, so that ExportEnded closes the window once the export reports its
        // end.
        closeAfterExport_ = true;
        StopExport();  // the window closes after that
        return;
    }
    FormClose();
    event->accept();  // the window closes even when the choice could not be saved
}

// Cancels at most one export, checked in this order.
void TFormMain::StopExport() {
    // The export ends at its next frame and removes what it wrote (a video cut short is no video).
    if (Composite->CompositeRunning())
        Composite->CompositeExport().Cancel();
    else if (SideBySide->Running())
        SideBySide->Export().Cancel();
    else if (exportRun_.Running())
        exportRun_.Cancel();
}

void TFormMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centres only on the first show; later shows keep the user's scroll position.
    if (viewCentred_) return;
    viewCentred_ = true;
    // Once the scroll box knows its size: the frame's centre, where slot 0's marker is drawn, in
    // the middle of what the box shows.
    QTimer::singleShot(0, this, [this] {
        const QWidget* content = ScrollBox1->widget();
        ScrollBox1->ensureVisible(content->width() / 2, content->height() / 2,
                                  ScrollBox1->viewport()->width() / 2,
                                  ScrollBox1->viewport()->height() / 2);
    });
}

void TFormMain::ShowError(const QString& message) { dialogs_->ShowError(this, message); }

void TFormMain::KeysClick() {
    dialogs_->ShowInfo(this, tr("Space: 再生／一時停止\n"
                                "← →: 1コマ戻る／進む\n"
                                "Home / End: 先頭へ／末尾へ\n"
                                "マウスホイール: ズーム\n"
                                "地図のクリック: その地点の時刻へ\n"
                                "Ctrl+O: 走行データを読み込む\n"
                                "Ctrl+Q: 終了\n"
                                "F1: このヘルプ"));
}

void TFormMain::ExportEnded() {
    // The second close() reaches closeEvent again, which now finds no export running, saves the
    // settings and accepts.
    if (closeAfterExport_) close();
}

void TFormMain::SetProgressText(const QString& text) {
    LabelProgress->setText(text);
    LabelProgress->adjustSize();
    // Keeps the right edge fixed at ProgressRight, so longer text grows leftwards. For example,
    // ProgressRight 380 and a 60-pixel-wide text put the label at x 320.
    LabelProgress->move(model_.Edition.ProgressRight - LabelProgress->width(), ProgressTop);
}

void TFormMain::PaintBoxViewPaint() {
    Player->ShowPlaybackTime();
    // repaint draws at once rather than queuing a paint, so the view shows the new state before
    // the caller goes on.
    PaintBoxView->repaint();
}

void TFormMain::PaintView(QPainter& painter) {
    // Drawn off screen and copied in one step.
    painter.drawImage(0, 0, RenderViewFrame(model_, PaintBoxView->width(), PaintBoxView->height()));
}

void TFormMain::PanelViewRduClick() {
    model_.DecelDisplay = !model_.DecelDisplay;
    // The frame doubles as the switch's state display: sunken while deceleration is shown, flat
    // while it is hidden.
    PanelViewRdu->setFrameStyle(model_.DecelDisplay ? (QFrame::Panel | QFrame::Sunken)
                                                    : QFrame::NoFrame);
    PaintBoxViewPaint();
}

void TFormMain::ShowSlots() {
    for (int k = 0; k < model_.MaxSlots; ++k) {
        // Slots below LapDtCount hold runs. The others show "." and hide their delete button.
        const bool used = k < model_.LapDtCount;
        SpeedButtonClr[k]->setVisible(used);
        Label[k]->setText(used ? QString::fromStdString(model_.LapDtRecs[k].Name)
                               : QStringLiteral("."));
        Label[k]->adjustSize();
    }
    // The null checks matter because ShowSlots can run before Edit or analysis_ exist.
    if (analysis_) analysis_->RunsChanged();
    if (Edit) Edit->Refresh();
}

bool TFormMain::LoadRun(const QString& path) {
    // The slot is read before loading, because a successful load appends at LapDtCount.
    const int slot = model_.LapDtCount;
    const TLoadResult result = LoadDtb(model_, path.toStdString());
    // Only Failed shows a message; any other status that is not Added returns false silently.
    if (result.Status == TLoadStatus::Failed) ShowError(WindowMessage(result.Message));
    if (result.Status != TLoadStatus::Added) return false;
    ShowRunAdded(slot);
    Files->Remember(path);
    return true;
}

void TFormMain::ShowRunAdded(int slot) {
    Player->StopPlayback();
    if (model_.Edition.LabelColourFromSlot && slot >= 0 && slot < model_.MaxSlots) {
        SetLabelColour(Label[slot], ToQColor(SlotColors[slot]));
    }
    ShowSlots();
    Player->ShowPlaybackTime();  // the runs' end, before any click or play
}

// When every slot is full, no file dialog opens; Files reports the run left out instead.
void TFormMain::SpeedButtonLoadClick() {
    if (model_.LapDtCount >= model_.MaxSlots) {
        Files->SayLeftOut(0, 1);
        return;
    }
    const auto path = dialogs_->OpenDtb(this, OpenDtbFolder);
    if (!path) return;
    LoadRun(*path);
    // Repaints whether or not the load succeeded.
    PaintBoxViewPaint();
}

void TFormMain::RemoveSlotClick(int slot) {
    Player->StopPlayback();
    // Edit hears of the removal while the run is still in its slot. An out-of-range slot skips
    // Edit but is still passed to RemoveSlot.
    if (slot >= 0 && slot < model_.LapDtCount) Edit->RunRemoving(slot, model_.LapDtRecs[slot]);
    RemoveSlot(model_, slot);
    ShowSlots();
    PaintBoxViewPaint();
}
