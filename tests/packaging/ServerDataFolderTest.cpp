// The server finds its data as share/tavrel beside its executable's folder: in the build folder
// that is build/share/tavrel, which links every data folder of the source tree.
#include "server/DataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(ServerDataFolderTest, IsTheBuildFoldersShareTavrelWhichHoldsTheSourceData) {
    EXPECT_EQ(fs::weakly_canonical(ServerDataFolder()), fs::weakly_canonical(TAVREL_BUILD_DATADIR));
    for (const char* folder : {"lexicon", "letters"}) {
        SCOPED_TRACE(folder);
        const fs::path source = fs::path(TAVREL_SOURCE_DATA_DIR) / folder;
        EXPECT_EQ(fs::exists(ServerDataFolder() / folder), fs::exists(source));
    }
    EXPECT_TRUE(fs::exists(ServerDataFolder() / "lexicon" / "anticoagulation_terms.tsv"));
}
