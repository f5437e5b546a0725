#pragma once
// "Enter SSH username" and "Enter Plink Password": asked when the tunnel switches lack them.
#include <QDialog>

class QLineEdit;

class TfrmTunnelPrompt : public QDialog {
    Q_OBJECT
public:
    TfrmTunnelPrompt(const QString& caption, const QString& line1, const QString& line2, bool masked,
                     QWidget* parent = nullptr);
    ~TfrmTunnelPrompt() override;
    QString Text() const;

private:
    QLineEdit* FEdit = nullptr;
};

QString AskTunnelSshUser(QWidget* parent = nullptr);
QString AskTunnelPlinkPassword(QWidget* parent = nullptr);
