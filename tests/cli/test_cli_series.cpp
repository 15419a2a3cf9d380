// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-cli series --check: what the reader made of a program file, or the window's message.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <fstream>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"

namespace quorvel::test {
namespace {

void Write(const std::string& path, const std::string& text) {
    // The temporary stream is destroyed at the end of the statement, so the text is on disk before
    // the command starts. Binary mode keeps line ends and single bytes such as \xF3 as given, and
    // an existing file is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(CliSeries, CheckListsEveryEntryWithItsValues) {
    ScratchDir dir;
    // The comment value holds ó as the single byte F3, and the check below expects proper Unicode.
    // The literal is split after \xF3 because a hex escape takes in all hex digits that follow,
    // and the b of "bka" is one.
    Write(dir.File("s.qvcfg"),
          "1:1\n{nr5:\"3\";mesname:\"scena\";}\n"
          "{nr9:\"-200\";*:\"4\";cdelay:\"6\";cfirstdelay:\"9\";bwaitinput:\"1\";fname:\"out/a\";"
          "cname:\"PB\";ccomment:\"pr\xF3"
          "bka\";mesname:\"olow\";potentialProgram:\"1,-2,65539\";}\n");
    const CliRun run = RunCli({"series", "--check", "s.qvcfg", "--json"}, dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QJsonObject root = ParseJson(run.out).object();
    EXPECT_TRUE(root["ok"].toBool());
    EXPECT_EQ(root["messages"].toArray().at(0).toString().toStdString(),
              "Wczytano 2 serii krzywych, rozpoczynam serię pomiarów");
    const QJsonArray entries = root["entries"].toArray();
    ASSERT_EQ(entries.size(), 2);
    // The name "scena" makes this entry a scene: it is listed and counted among the 2 series but
    // is not measured, and its measurement name comes back empty. Its slot values are still read.
    const QJsonObject scene = entries.at(0).toObject();
    EXPECT_FALSE(scene["measured"].toBool());
    EXPECT_EQ(scene["measurementName"].toString(), "");
    EXPECT_EQ(scene["slots"].toArray().at(5).toInt(), 3);
    const QJsonObject e = entries.at(1).toObject();
    EXPECT_EQ(e["slots"].toArray().size(), 62);
    EXPECT_EQ(e["slots"].toArray().at(9).toInt(), -200);
    // Neither entry names slot 8, so this 1 is supplied by the reader and not by the text.
    EXPECT_EQ(e["slots"].toArray().at(8).toInt(), 1);
    EXPECT_EQ(e["repetitions"].toInt(), 4);
    EXPECT_EQ(e["repetitionDelay"].toInt(), 6);
    EXPECT_EQ(e["firstDelay"].toInt(), 9);
    EXPECT_TRUE(e["waitForUser"].toBool());
    EXPECT_EQ(e["file"].toString().toStdString(), "out/a");
    EXPECT_EQ(e["saveFile"].toString().toStdString(), "out/a.volt");
    EXPECT_EQ(e["name"].toString(), "PB");
    EXPECT_EQ(e["comment"].toString(), QString::fromUtf8("próbka"));
    EXPECT_EQ(e["measurementName"].toString(), "olow");
    const QJsonArray program = e["potentialProgram"].toArray();
    ASSERT_EQ(program.size(), 3);
    EXPECT_EQ(program.at(1).toInt(), -2);
    // Program values are kept as signed 16-bit numbers: 65539 - 65536 = 3, while -2 fits and stays
    // as it is.
    EXPECT_EQ(program.at(2).toInt(), 3);
}

TEST(CliSeries, CheckGivesTheWindowsMessageForAFileItRefuses) {
    ScratchDir dir;
    struct Case {
        std::string text;
        std::vector<std::string> messages;
    };
    // One space after "1:1" is enough to have the file refused. The second file is read but has
    // nothing to start a measurement with, so a count is followed by a failure message. In the
    // third, nr62 is one past the last of the 62 slots, 0 to 61.
    const std::vector<Case> cases = {
        {"1:1 \n{*:\"1\";}\n", {"Plik niekompatybilny z tą wersją Quorvel"}},
        {"1:1\n{*:\"1\";}\n",
         {"Wczytano 1 serii krzywych, rozpoczynam serię pomiarów",
          "Nie udało się rozpocząć pomiaru"}},
        {"1:1\n{*:\"1\";}\n{nr62:\"0\";}\n", {"OTRZYMANO: 1"}},
    };
    for (const Case& c : cases) {
        Write(dir.File("s.qvcfg"), c.text);
        const CliRun run = RunCli({"series", "--check", "s.qvcfg", "--json"}, dir.Path());
        EXPECT_EQ(run.exitCode, 1) << c.text;
        const QJsonObject root = ParseJson(run.out).object();
        EXPECT_FALSE(root["ok"].toBool()) << c.text;
        const QJsonArray messages = root["messages"].toArray();
        // Further messages may follow, but the expected ones must come first and in this order.
        // The assertion also keeps the loop within the array.
        ASSERT_GE(messages.size(), static_cast<int>(c.messages.size())) << c.text;
        for (size_t i = 0; i < c.messages.size(); ++i)
            EXPECT_EQ(messages.at(static_cast<int>(i)).toString().toStdString(), c.messages[i]);
        // A refused file lists no entries, even when its first message reports a series as read.
        EXPECT_TRUE(root["entries"].toArray().isEmpty()) << c.text;
    }
    // Without a file name the command stops with the usage code 2 and a message on the error
    // stream, apart from the code 1 of a refused file.
    const CliRun usage = RunCli({"series"}, dir.Path());
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("Name one series program file."), std::string::npos);
}

}  // namespace
}  // namespace quorvel::test
