/*
 * Lets the user change where the sign-on window opens, its size and the look of its introduction
 * text. TSignonConfiguration copies the shared current values into its own fields, runs the dialog
 * and lets the button handlers change just those fields, so Cancel discards the edits. On OK,
 * ApplyDialog moves the differences into the shared values and the store; Defaults, once
 * confirmed, deletes what is stored and copies the captured defaults back. Both paths end in
 * UpdateWindow. The defaults must exist before they are read, which the constructor sees to.
 */
#include "SgnonCnf.h"
#include "base/Pieces.h"

#include "BrokerHelp.h"
#include "SignOnRules.h"
#include "SignonValues.h"
#include "base/MessageBox.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace signon;

TfrmSignonDialog::TfrmSignonDialog(const QString& question, QWidget* parent) : QDialog(parent) {
    setObjectName(u"frmSignonDialog"_s);
    setWindowTitle(u"Configuration Selection Question"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* text = new QLabel(question, this);
    text->setObjectName(u"lblQuestion"_s);
    text->setWordWrap(true);
    QFont font = text->font();
    font.setBold(true);
    // Raised from the label's own size instead of set outright, so the text follows the
    // application's font.
    font.setPointSize(font.pointSize() + 4);
    text->setFont(font);
    auto* ok = new QPushButton(u"OK"_s, this);
    ok->setObjectName(u"btnOk"_s);
    ok->setDefault(true);
    auto* no = new QPushButton(u"NO"_s, this);
    no->setObjectName(u"btnNo"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(no);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(buttons);
    resize(420, 150);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
}

namespace {

// Builds a titled box of radio buttons and hands the button group back through `group`; the box
// owns the group, the layout and the buttons. A button's id is its index in `items`. For position
// and size these ids are what ApplyDialog stores, so reordering the items would change the meaning
// of values already stored. Object names drop the blanks: "rbBack" with "Select New" becomes
// "rbBackSelectNew".
QGroupBox* RadioGroup(QWidget* parent, const QString& caption, const QString& name, const QStringList& items,
                      const QString& itemPrefix, QButtonGroup*& group) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    group = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items.at(i), box);
        radio->setObjectName(itemPrefix + QString(items.at(i)).remove(u' '));
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    return box;
}

// The font as this workstation draws it: the family and size it resolved to.
QFont InUseFont(const QFont& font) {
    const QFontInfo info(font);
    QFont shown(info.family(), info.pointSize(), info.weight(), info.italic());
    // The constructor above takes no underline or strikeout, so they are carried over separately.
    shown.setUnderline(font.underline());
    shown.setStrikeOut(font.strikeOut());
    return shown;
}

} // namespace

TfrmSignonConfig::TfrmSignonConfig(QWidget* parent) : QDialog(parent) {
    setObjectName(u"frmSignonConfig"_s);
    setWindowTitle(u"Sign-on Properties"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint);

    QGroupBox* position = RadioGroup(this, u"Window Position"_s, u"gbxWindowPosition"_s,
                                     {u"Center"_s, u"Current"_s, u"Remember"_s}, u"rbPosition"_s, FPosition);
    QGroupBox* size = RadioGroup(this, u"Window Size"_s, u"gbxWindowSize"_s,
                                 {u"Normal"_s, u"Current"_s, u"Remember"_s}, u"rbSize"_s, FSize);
    auto* intro = new QGroupBox(u"Intro Text"_s, this);
    intro->setObjectName(u"gbxIntroText"_s);
    QButtonGroup* back = nullptr;
    QGroupBox* background = RadioGroup(intro, u"Background Color"_s, u"gbxBackgroundColor"_s,
                                       {u"Current"_s, u"Select New"_s}, u"rbBack"_s, back);
    // Ids 0 and 1 follow the order of the two captions. The static casts hold because RadioGroup
    // adds nothing but QRadioButtons.
    FBackCurrent = static_cast<QRadioButton*>(back->button(0));
    FBackSelectNew = static_cast<QRadioButton*>(back->button(1));
    auto* changeFont = new QPushButton(u"Change Font"_s, intro);
    changeFont->setObjectName(u"btnChangeFont"_s);
    auto* introLayout = new QHBoxLayout(intro);
    introLayout->addWidget(background);
    introLayout->addWidget(changeFont);

    auto* ok = new QPushButton(u"OK"_s, this);
    ok->setObjectName(u"btnOk"_s);
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(u"Cancel"_s, this);
    cancel->setObjectName(u"btnCancel"_s);
    // Cancel is the default button. The others in this row give up auto-default, so that focusing
    // one of them does not take that role away.
    cancel->setDefault(true);
    auto* defaults = new QPushButton(u"&Defaults"_s, this);
    defaults->setObjectName(u"btnDefaults"_s);
    defaults->setAutoDefault(false);
    auto* help = new QPushButton(u"&Help"_s, this);
    help->setObjectName(u"btnHelp"_s);
    help->setAutoDefault(false);

    auto* groups = new QHBoxLayout;
    groups->addWidget(position);
    groups->addWidget(size);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(defaults);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(intro);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Ends the dialog with a third result, apart from Accepted (1) and Rejected (0), so that
    // ShowModal can tell Defaults from the other two.
    connect(defaults, &QPushButton::clicked, this, [this] { done(kDefaultsResult); });
    connect(help, &QPushButton::clicked, this, [this] {
        ShowMessageBox(
            u"Choose where the sign-on window opens and how large it is, and the background colour "
            u"and font of its introduction text."_s,
            windowTitle(), kMbInformation);
    });
}

TSignonConfiguration::TSignonConfiguration(QWidget* window, QTextEdit* intro)
    : FWindow(window), FIntro(intro) {
    // The defaults are shared between controllers, so a later one keeps those already captured and
    // does not take new ones from a window that may have been changed since.
    if (!HaveSignonDefaults())
        CaptureSignonDefaults(window, intro);
}

int TSignonConfiguration::ShowModal() {
    // Read before the copies below are taken. The copies themselves replace edits left in the
    // fields by an earlier, cancelled showing.
    ReadRegistrySettings();
    const TSignonValues& current = SignonCurrent();
    FBackColor = current.BackColor;
    FFont = current.Font;
    // The text forms are kept beside the font because ApplyDialog compares and stores it as text.
    FFontText = FontText(current.Font);
    FStyleLetters = StyleLetters(current.Font);
    FTextColor = current.TextColor;

    TBrokerHelpScope help;
    help.Begin();
    TfrmSignonConfig dialog(FWindow);
    dialog.BackCurrent()->setChecked(true);
    // The first "^" piece is the radio id: "2^120^80" selects Remember. Text that is no number
    // becomes 0, and the range checks below turn an unknown id into 0 as well, so both groups
    // start with a checked button.
    const int position = PieceOf(current.Position(), u'^', 1).toInt();
    const int size = PieceOf(current.Size(), u'^', 1).toInt();
    if (QAbstractButton* button =
            dialog.PositionGroup()->button(position >= 0 && position <= 2 ? position : 0))
        button->setChecked(true);
    if (QAbstractButton* button = dialog.SizeGroup()->button(size >= 0 && size <= 2 ? size : 0))
        button->setChecked(true);
    // These handlers listen to clicked, which setChecked does not emit, so the checks made above
    // open no window. Two of the lambdas hold a reference to the local dialog; their connections
    // end with its buttons when it is destroyed.
    connect(dialog.BackSelectNew(), &QRadioButton::clicked, this,
            [this, &dialog] { SelectNewBackground(dialog); });
    // Going back to Current drops a colour picked earlier in this showing.
    connect(dialog.BackCurrent(), &QRadioButton::clicked, this,
            [this] { FBackColor = SignonCurrent().BackColor; });
    connect(dialog.findChild<QPushButton*>(u"btnChangeFont"_s), &QPushButton::clicked, this,
            [this, &dialog] { ChangeFont(dialog); });

    const int result = dialog.exec();
    if (result == QDialog::Accepted) {
        ApplyDialog(dialog);
    } else if (result == TfrmSignonConfig::kDefaultsResult) {
        // The dialog has already closed at this point. Answering No changes nothing, and the
        // caller still gets kDefaultsResult.
        const auto answer =
            ShowMessageBox(u"Are you sure you want to reset all settings to their defaults?"_s,
                           ProgramCaption(), kMbQuestionYesNo);
        if (answer == mbYes)
            ResetToDefaults();
    }
    return result;
}

// Runs the two steps behind "Select New": OK on the question takes the system window colour, while
// NO goes on to a colour dialog that starts on the colour held so far. Cancelling that dialog
// keeps FBackColor. The choice stays in the field until ApplyDialog.
void TSignonConfiguration::SelectNewBackground(TfrmSignonConfig& dialog) {
    TfrmSignonDialog question(u"Do you want to use the standard Windows Window Background Color?"_s, &dialog);
    if (question.exec() == QDialog::Accepted) {
        FBackColor = SystemWindowColorNumber();
        return;
    }
    QColorDialog colours(ColorFromNumber(FBackColor), &dialog);
    colours.setObjectName(u"dlgColor"_s);
    colours.setOption(QColorDialog::DontUseNativeDialog);
    if (colours.exec() == QDialog::Accepted)
        FBackColor = ColorNumber(colours.selectedColor());
}

// Edits FFont and FTextColor, either by taking both defaults or through a font dialog followed by
// a colour dialog. Cancelling the font dialog returns at once and skips the colour; cancelling
// just the colour keeps the new font.
void TSignonConfiguration::ChangeFont(TfrmSignonConfig& dialog) {
    TfrmSignonDialog question(u"Do you want to use the Default Font face and size?"_s, &dialog);
    if (question.exec() == QDialog::Accepted) {
        const TSignonValues& defaults = SignonDefaults();
        FFont = defaults.Font;
        FTextColor = defaults.TextColor;
    } else {
        // The dialog starts on the font the introduction text is drawn in, not on a family
        // name this workstation may not have; unchanged, the stored font stays as it is.
        const QFont inUse = InUseFont(FIntro ? FIntro->font() : FFont);
        QFontDialog fonts(inUse, &dialog);
        fonts.setObjectName(u"dlgFont"_s);
        fonts.setOption(QFontDialog::DontUseNativeDialog);
        if (fonts.exec() != QDialog::Accepted)
            return;
        // inUse may be a substitute for a stored family that is absent here. Taking it over
        // without a real change would replace the user's font with the substitute.
        if (fonts.selectedFont() != inUse)
            FFont = fonts.selectedFont();
        // The platform's font dialog has no colour; the text colour is chosen right after it.
        QColorDialog colours(ColorFromNumber(FTextColor), &dialog);
        colours.setObjectName(u"dlgTextColor"_s);
        colours.setOption(QColorDialog::DontUseNativeDialog);
        if (colours.exec() == QDialog::Accepted)
            FTextColor = ColorNumber(colours.selectedColor());
    }
    // Both texts must follow FFont whenever it changes, because ApplyDialog looks at them and not
    // at FFont.
    FFontText = FontText(FFont);
    FStyleLetters = StyleLetters(FFont);
}

void TSignonConfiguration::ApplyDialog(const TfrmSignonConfig& dialog) {
    TSignonValues& current = SignonCurrent();
    const TSignonValues& defaults = SignonDefaults();
    const int positionChoice = dialog.PositionGroup()->checkedId();
    const int sizeChoice = dialog.SizeGroup()->checkedId();
    // Choice 0, or no choice, becomes plain "0". The others add the window's present place, top
    // before left: Current with the window at x 80, y 120 gives "1^120^80". This has to be read
    // before UpdateWindow moves the window.
    const QString position = positionChoice <= 0
                                 ? u"0"_s
                                 : QString::number(positionChoice) + u"^"_s + QString::number(FWindow->y()) +
                                       u"^"_s + QString::number(FWindow->x());
    // The same form with width before height, so Remember at 640 by 480 gives "2^640^480".
    const QString size = sizeChoice <= 0
                             ? u"0"_s
                             : QString::number(sizeChoice) + u"^"_s + QString::number(FWindow->width()) +
                                   u"^"_s + QString::number(FWindow->height());
    // Each value is stored only while it differs from the default, so a default choice leaves
    // nothing behind.
    auto store = [](const QString& name, const QString& value, bool isDefault) {
        StoreSignonValue(name, isDefault ? QString() : value);
    };
    // Two separate tests, repeated for each value below: the one against the current value skips
    // untouched settings, and the one against the default decides whether a text or an empty value
    // goes to the store.
    if (FBackColor != current.BackColor) {
        current.BackColor = FBackColor;
        store(kIntroBackClr, QString::number(FBackColor), FBackColor == defaults.BackColor);
    }
    if (FTextColor != current.TextColor) {
        current.TextColor = FTextColor;
        store(kIntroTextClr, QString::number(FTextColor), FTextColor == defaults.TextColor);
    }
    if (FFontText != current.IntroFont()) {
        current.SetIntroFont(FFontText);
        store(kIntroTextFont, FFontText, FFontText == defaults.IntroFont());
    }
    if (FStyleLetters != current.IntroFontStyles()) {
        current.SetIntroFontStyles(FStyleLetters);
        store(kIntroTextStyle, FStyleLetters, FStyleLetters == defaults.IntroFontStyles());
    }
    if (position != current.Position()) {
        current.SetPosition(position);
        store(kSignonPos, position, position == u"0"_s);
    }
    if (size != current.Size()) {
        current.SetSize(size);
        store(kSignonSiz, size, size == u"0"_s);
    }
    UpdateWindow();
}

void TSignonConfiguration::ResetToDefaults() {
    DeleteAllSignonValues();
    TSignonValues& current = SignonCurrent();
    current.SetEqual(SignonDefaults());
    // Center and Normal both have id 0, the value ApplyDialog also treats as the default.
    current.SetPosition(u"0"_s);
    current.SetSize(u"0"_s);
    UpdateWindow();
}

// Shows the new settings on the window itself, after OK and after a confirmed reset alike, so the
// shared values must be up to date before the call. FWindow must not be null.
void TSignonConfiguration::UpdateWindow() {
    ApplyIntroAppearance(FIntro);
    const TSignonValues& defaults = SignonDefaults();
    // Back to the designed size and place; the window is designed to open centred.
    FWindow->resize(defaults.Width, defaults.Height);
    // Centring comes after the resize because it depends on the final size.
    CentreOnScreen(FWindow);
}
