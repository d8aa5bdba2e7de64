// A title click orders a list as the server's `order by` does: one corpus of real names
// sorted both ways must come out in the same order.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "data/collation.h"
#include "data/query.h"
#include "data/sql_compose.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

// Persons, items and contractors as people write them: case, ё and е, numbers inside names,
// blanks, hyphens, quotes, punctuation, Latin among Cyrillic, near-duplicates.
std::vector<std::string> corpus() {
    std::ifstream in(std::string(VELT_SOURCE_DIR) + "/tests/data/names.txt");
    if (!in) throw std::runtime_error("tests/data/names.txt is missing");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) names.push_back(line);
    return names;
}

class ServerOrder : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        names = corpus();
        std::string insert = "create table public.corpus(id serial, s_caption text);"
                             "grant select on public.corpus to public;"
                             "insert into public.corpus(s_caption) values ";
        for (size_t i = 0; i < names.size(); ++i) insert += (i ? "," : "") + std::string("(") + SqlText(names[i]) + ")";
        db->exec(insert);
    }
    std::vector<std::string> serverOrder(const std::string& direction) {
        std::vector<std::string> out;
        for (auto& row : db->rows("select s_caption from public.corpus order by s_caption " + direction))
            out.push_back(row[0]);
        return out;
    }
    // As a title click sorts the loaded rows.
    std::vector<std::string> clientOrder(const std::string& sort) {
        Query q(dm->ADO_DB, "corpus", "select id, s_caption from public.corpus order by id");
        q.open();
        q.setSort(sort);
        std::vector<std::string> out;
        for (q.first(); !q.eof(); q.next()) out.push_back(q.field("s_caption").asString());
        return out;
    }
    std::vector<std::string> names;
};

TEST_F(ServerOrder, TheDatabaseUsesTheIcuRussianCollation) {
    EXPECT_EQ(db->value("select datlocprovider from pg_database where datname = current_database()"), "i");
    EXPECT_EQ(db->value("select daticulocale from pg_database where datname = current_database()"), "ru-RU");
}

TEST_F(ServerOrder, ATitleClickSortsTheCorpusAsTheServerDoes) {
    ASSERT_GT(names.size(), 300u);
    EXPECT_EQ(clientOrder("s_caption"), serverOrder("asc"));
    EXPECT_EQ(clientOrder("s_caption DESC"), serverOrder("desc"));
}

// Each pair as the server compares it, ties included.
TEST_F(ServerOrder, CollateAgreesWithTheServerOnPairs) {
    const char* pairs[][2] = {
        {"Лист 2", "Лист 10"}, {"Лист 2", "Лист 2,5"}, {"ёлка", "елка"}, {"Ёлкин", "Елкин"}, {"ёж", "ежевика"},
        {"Иванов Иван", "иванов иван"}, {"Иванов Иван", "Иванов  Иван"}, {"Иванов-Иван", "Иванов Иван"},
        {"Ltd Alpha", "ООО «Ромашка»"}, {"3M", "3М"}, {"Труба 40х20", "Труба 40x20"}, {"Уголок 50*50", "Уголок 50х50х5"},
        {"", " "}, {"alpha", "Alpha"}, {"Рама №1", "Рама #3"}, {"Рама №10", "Рама № 2"}};
    for (auto& p : pairs) {
        std::string server = db->value("select case when " + SqlText(p[0]) + " < " + SqlText(p[1]) + " then -1 when " +
                                       SqlText(p[0]) + " > " + SqlText(p[1]) + " then 1 else 0 end");
        EXPECT_EQ(std::to_string(collate(p[0], p[1])), server) << p[0] << " | " << p[1];
        EXPECT_EQ(std::to_string(collate(p[1], p[0])), server == "0" ? "0" : server == "1" ? "-1" : "1");
    }
}

} // namespace
} // namespace velt
