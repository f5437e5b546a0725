/*
 * Creates the OK button for small dialogs and the stretchable row that positions it. The caller
 * still has to put the returned row into a layout.
 */
#include "DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace signon {

QPushButton* MakeOkButton(QWidget* parent, const QString& caption) {
    auto* ok = new QPushButton(caption, parent);
    ok->setObjectName(u"btnOk"_s);
    ok->setDefault(true);
    return ok;
}

QHBoxLayout* MakeButtonRow(QPushButton* button, bool centred) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    if (centred)
        row->addStretch();
    return row;
}

} // namespace signon
