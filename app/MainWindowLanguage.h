#pragma once

#include <QObject>

#include "app/Language.h"

class QAction;
class QMenu;
class TFormMain;

// "表示" → "言語 / Language": Japanese or English, kept in the user's preferences for the next
// start.
class TLanguageController : public QObject {
    Q_OBJECT
  public:
    explicit TLanguageController(TFormMain& form);

    QMenu* MenuLanguage = nullptr;
    QAction* ActionJapanese = nullptr;  // "日本語"
    QAction* ActionEnglish = nullptr;   // "English"
    void LanguageClick(TLanguage language);

  private:
    TFormMain& form_;
};
