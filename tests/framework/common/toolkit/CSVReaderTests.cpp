/*
 * Pins down the CSV reader's own dialect, which differs from common CSV quoting, and the files its
 * writers produce. A line is split into fields, and the grid builds on whole texts of such lines.
 * The dialect's odd cases are kept as a table of rows and expected fields, so a change in the
 * splitter shows up as a named row. The last test covers writing and the table names that are
 * refused.
 */
#include "engine/io/File.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CSVReader.h"
#include "tests/support/EngineFixture.h"

using Corvel::CSVReader;
using Strings = std::vector<std::string>;

TEST(CsvRows, FieldsFollowTheReadersOwnQuoting)
{
    struct Case {
        const char* row;
        Strings fields;
    };
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        // A trailing comma stays on the last field; no empty field follows.
        {"a,b,", {"a", "b,"}},
        // Quote-comma-quote keeps the comma inside the field.
        {"a\",\"b,c", {"a,b", "c"}},
        {"x,a\",\"b", {"x", "a,b"}},
        {",a", {"", "a"}},
        {"", {}},
        // Doubled quotes become single ones first.
        {"2,say \"\"hi\"\"", {"2", "say \"hi\""}},
        // A comma right after a quote never separates.
        {"\"q\",r", {"\"q\",r"}},
        // Lines end at "\n" only.
        {"a,b\r", {"a", "b\r"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(CSVReader::SplitCsvLine(c.row), c.fields);
    }
    // The JSON contains both quotes and a comma, which the splitter treats specially. The
    // formatter must prepare them so that one field comes back, not two.
    EXPECT_EQ(CSVReader::SplitCsvLine(CSVReader::GetJsonStringWithCsvFormat("{\"a\":1,\"b\":2}")), (Strings{"{\"a\":1,\"b\":2}"}))
        << "a text written for one field reads back as that field";
}

TEST(CsvRows, TheGridDropsCommentRowsAndKeepsAnEmptyLastRowAndColumn)
{
    // The grid is indexed by column and then row, so grid[2][0] is "extra". Dropping the comment
    // row moves "x,y" from the third line of text to row 1.
    const auto grid = CSVReader::SplitCsvGrid("k,v,extra\n[@comment] ignored,row\nx,y");
    ASSERT_EQ(grid.size(), 4u) << "widest row of 3 fields, plus the empty column";
    ASSERT_EQ(grid[0].size(), 3u) << "two rows plus the empty row";
    EXPECT_EQ(grid[0][0], "k");
    EXPECT_EQ(grid[2][0], "extra");
    EXPECT_EQ(grid[0][1], "x");
    EXPECT_EQ(grid[1][1], "y");
    // Cells can be unset: the second row has two fields, so its third column holds nothing and
    // must be tested before it is read.
    EXPECT_FALSE(grid[2][1]) << "past the end of a shorter row";
    EXPECT_FALSE(grid[3][0]);
    EXPECT_FALSE(grid[0][2]);

    Engine::LogCapture capture;
    CSVReader::DebugOutputGrid(grid);
    const auto entries = capture.Entries();
    // The output leaves out the extra empty row and column. Each cell is followed by ", " and an
    // unset one prints as nothing, which gives "x, y, , ".
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "k, v, extra, ");
    EXPECT_EQ(entries[1].message, "x, y, , ");
}

namespace {
class CsvFiles : public BrimTest::EngineTest {};
} // namespace

TEST_F(CsvFiles, WritersWriteKeyValueLinesAndKeepTableNamesInsideTheirFolder)
{
    const std::string file = dataDir_ + "/pairs.csv";
    CSVReader::SaveCSV(std::vector<std::pair<std::string, std::string>>{{"b", "2"}, {"a", "1"}}, file);
    EXPECT_EQ(Engine::File::ReadAllText(file), "b,2\na,1\n") << "in the given order";
    // SaveCSV takes a full path, but this writer takes a table name. A name that climbs out of the
    // folder or is empty is refused with an exception.
    EXPECT_THROW(CSVReader::SaveLineToCSV("k", "v", "../escape"), Engine::ArgumentException);
    EXPECT_THROW(CSVReader::SaveLineToCSV("k", "v", ""), Engine::ArgumentException);
}
