// The client finds its letter templates and help as share/tavrel beside its executable's folder.
#include "foundation/DataFolder.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

TEST(ClientDataFolderTest, IsShareTavrelBesideTheExecutablesFolder) {
    int argc = 1;
    char name[] = "packaging_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const QString build = QDir::cleanPath(QString::fromUtf8(TAVREL_BUILD_DATADIR));
    EXPECT_EQ(TavrelDataFolder(), build);
    EXPECT_EQ(TavrelDataFolder(u"letters"), build + QStringLiteral("/letters"));
    EXPECT_EQ(QDir(TavrelDataFolder(u"lexicon")).exists(), true);
}
