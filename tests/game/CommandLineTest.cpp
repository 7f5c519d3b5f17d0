// Reading the script file named on the command line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/CommandLine.h"

using namespace pg;

TEST(CommandLineScriptFile, OnlyAReadableFileGivesItsText) {
    namespace fs = std::filesystem;
    // The process id in the name keeps two test runs at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("pg-cmdline-" + std::to_string(::getpid()));
    // Clears what a stopped run with the same process id may have left; a missing directory is no
    // error here.
    fs::remove_all(dir);
    fs::create_directories(dir / "a-directory.pgs");
    { std::ofstream(dir / "run.pgs", std::ios::binary) << "frames 2\n"; }
    { std::ofstream(dir / "empty.pgs", std::ios::binary); }
    struct Case {
        fs::path path;
        bool reads;
        const char* text;  // the text read, or a part of the error
    };
    const Case cases[] = {
        {dir / "run.pgs", true, "frames 2\n"},
        {dir / "empty.pgs", true, ""},
        {dir / "missing.pgs", false, "cannot read"},
        {dir / "a-directory.pgs", false, "it is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        // Starts non-empty so that the empty file proves something: the read has to replace the
        // old text, not merely leave it alone.
        std::string text = "left over", error;
        ASSERT_EQ(ReadTextFile(c.path.string(), text, error), c.reads) << error;
        if (c.reads)
            EXPECT_EQ(text, c.text);
        else
            EXPECT_NE(error.find(c.text), std::string::npos) << error;
    }
    fs::remove_all(dir);
}
