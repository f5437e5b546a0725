#pragma once
// The client's application object. Every handler of the program catches the failures of its own
// calls and says what happened; should one slip through all the same, it ends here, shown in a
// box, instead of ending the program with everything typed in it.
#include <QApplication>

class TTavrelApplication : public QApplication {
public:
    TTavrelApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

inline constexpr char16_t kUnhandledFailureCaption[] = u"Action Not Completed";
