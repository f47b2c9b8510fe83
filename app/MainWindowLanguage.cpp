#include "app/MainWindowLanguage.h"

#include <QActionGroup>
#include <QMenu>

#include "app/MainWindow.h"

TLanguageController::TLanguageController(TFormMain& form) : QObject(&form), form_(form) {
    form_.MenuView->addSeparator();
    // Said in both languages, so that a user who cannot read the one shown still finds it.
    MenuLanguage = form_.MenuView->addMenu(tr("言語 / Language"));
    MenuLanguage->setObjectName(QStringLiteral("MenuLanguage"));
    auto* group = new QActionGroup(this);
    ActionJapanese = MenuLanguage->addAction(QStringLiteral("日本語"));
    ActionJapanese->setObjectName(QStringLiteral("ActionJapanese"));
    ActionEnglish = MenuLanguage->addAction(QStringLiteral("English"));
    ActionEnglish->setObjectName(QStringLiteral("ActionEnglish"));
    for (QAction* a : {ActionJapanese, ActionEnglish}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    const TLanguage shown = InstalledLanguage();
    (shown == TLanguage::English ? ActionEnglish : ActionJapanese)->setChecked(true);
    connect(ActionJapanese, &QAction::triggered, this,
            [this] { LanguageClick(TLanguage::Japanese); });
    connect(ActionEnglish, &QAction::triggered, this,
            [this] { LanguageClick(TLanguage::English); });
}

void TLanguageController::LanguageClick(TLanguage language) {
    const bool changed = SavedLanguage() != language;
    SaveLanguage(language);
    // Every text of the window is made at its start: the new language shows from the next one.
    if (changed && language != InstalledLanguage())
        form_.Dialogs().ShowInfo(&form_, tr("表示言語は次回の起動から切り替わります。"));
}
