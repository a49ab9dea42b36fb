#include "viewer/CommandLine.h"

#include <gtest/gtest.h>

namespace orv::viewer {
namespace {

TEST(CommandLine, Table) {
    struct Case {
        const char* text;
        const char* file;
        const char* switches;
    };
    const Case cases[] = {
        {"[/menu]", "", "[/menu]"},
        {"/pics/a.jpg [/menu]", "/pics/a.jpg", "[/menu]"},
        {"\"/my pics/a b.jpg\" [/readonly /fullscreen]", "/my pics/a b.jpg",
         "[/readonly /fullscreen]"},
        {"/fullscreen", "", ""},
        {"/FullScreen", "", ""},
        {"[/MENU]", "", "[/MENU]"},
        {"   /pics/a.jpg", "/pics/a.jpg", ""},
        {"/pics/a.jpg /x", "/pics/a.jpg", ""},
        {"rel/b.png", "/work/rel/b.png", ""},
        {"../c.png [/menu]", "/c.png", "[/menu]"},
        // An unclosed "[" takes the rest of the line; an unclosed quote runs to its end.
        {"/pics/a.jpg [/menu /readonly", "/pics/a.jpg", "[/menu /readonly"},
        {"\"/my pics/a.jpg", "/my pics/a.jpg", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const CommandLine line =
            ParseCommandLine(QString::fromUtf8(c.text), QStringLiteral("/work"));
        EXPECT_EQ(line.filePath, QString::fromUtf8(c.file)) << c.text;
        EXPECT_EQ(line.switchBlock, QString::fromUtf8(c.switches)) << c.text;
    }
}

TEST(CommandLine, SwitchesAreCaseInsensitiveContainment) {
    EXPECT_TRUE(HasSwitch(QStringLiteral("[/MENU]"), QStringLiteral("/menu")));
    EXPECT_TRUE(HasSwitch(QStringLiteral("[/notoolbar /menu]"), QStringLiteral("/menu")));
    EXPECT_FALSE(HasSwitch(QString(), QStringLiteral("/?")));
}

TEST(CommandLine, ArgumentsWithBlanksAreQuoted) {
    EXPECT_EQ(JoinArguments({QStringLiteral("/a b/c.jpg"), QStringLiteral("[/menu"),
                             QStringLiteral("/readonly]")}),
              QStringLiteral("\"/a b/c.jpg\" [/menu /readonly]"));
    // A rebuilt line reads back to the same name and switches.
    const CommandLine line = ParseCommandLine(
        JoinArguments({QStringLiteral("/a b/c.jpg"), QStringLiteral("[/menu]")}), QString());
    EXPECT_EQ(line.filePath, QStringLiteral("/a b/c.jpg"));
    EXPECT_EQ(line.switchBlock, QStringLiteral("[/menu]"));
}

} // namespace
} // namespace orv::viewer
