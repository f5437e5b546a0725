#pragma once
// Shared pieces of the broker tests: a temporary settings store per test and a wait that
// serves the event loop until a condition holds (never a fixed sleep).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

class TTempSettings {
public:
    TTempSettings() {
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::SystemScope, FDir.path() + QStringLiteral("/system"));
            QSettings::setPath(format, QSettings::UserScope, FDir.path() + QStringLiteral("/user"));
        }
    }
    QString Path() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
};

inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

class BrokerTest : public ::testing::Test {
protected:
    TTempSettings FSettings;
};
