#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>

#include "tests/shopfloor/shopfloor_fixture.h"
#include "ui/application.h"
#include "ui/live_lists.h"

namespace velt {
namespace {

using namespace std::chrono_literals;
using test::Rows;

// The journal open in this client while another workstation (the test's own connection)
// saves. Time goes by only as the test moves the live lists' clock.
class LiveJournal : public test::ShopfloorData {
protected:
    void SetUp() override {
        ShopfloorData::SetUp();
        logIn();
        live = ui::Application::instance().liveLists();
        live->setClock([this] { return clock; });
    }
    ui::Grid& grid() { return journal().DBGrid2; }
    Query& list() { return journal().currentList(); }
    Rows workers() {
        Rows out;
        for (int r = 0; r < grid().rowCount(); ++r) out.push_back(grid().cellText(r, 0) + " " + grid().cellText(r, 5));
        return out;
    }
    // The event loop turns once, `step` later: what the server has sent is taken. A round trip
    // first (past the statement hook): the server hands a listener what was committed before
    // it answers, so the test never races the notice.
    void turn(std::chrono::milliseconds step = 0ms) {
        clock += step;
        PQclear(PQexec(forms->DataModule6->ADO_DB.handle(), "select 1"));
        live->service();
    }
    // Reads of the journal's rows since the statements were last cleared.
    int listReads() const {
        int n = 0;
        for (auto& s : statements) n += s.text.rfind("select smena.id", 0) == 0;
        return n;
    }

    ui::LiveLists* live = nullptr;
    ui::LiveLists::Clock::time_point clock{std::chrono::hours(1000)};
};

TEST_F(LiveJournal, ARecordSavedElsewhereAppearsMarkedForAMoment) {
    insertRecord(40, 401, "4", 8);
    inJournal([&] {
        ASSERT_EQ(workers(), (Rows{"Иванов Пётр Сергеевич 8"}));
        clearStatements();
        turn();
        EXPECT_EQ(listReads(), 0) << "nothing changed, nothing read";
        insertRecord(41, 402, "2", 6);
        turn();
        EXPECT_EQ(listReads(), 1);
        EXPECT_EQ(writes(), Rows{}) << "a re-read writes nothing";
        EXPECT_FALSE(ui::Application::instance().holdsTransaction());
        ASSERT_EQ(grid().rowCount(), 2);
        int added = grid().cellText(0, 0) == "Иванов Пётр Сергеевич" ? 1 : 0;
        EXPECT_EQ(grid().rowBackground(added), ui::kFreshColor);
        EXPECT_NE(grid().rowBackground(1 - added), ui::kFreshColor);
        EXPECT_EQ(list().field("w_id").asInteger(), 40) << "the current row stays";
        turn(1s);
        EXPECT_EQ(grid().rowBackground(added), ui::kFreshColor);
        turn(1s);
        EXPECT_NE(grid().rowBackground(added), ui::kFreshColor) << "the mark goes after two seconds";
        EXPECT_EQ(listReads(), 1);
    });
}

TEST_F(LiveJournal, ARowDeletedElsewhereGoesAndTheCurrentRowStays) {
    long long first = insertRecord(40, 401, "1", 1);
    insertRecord(41, 401, "2", 2);
    long long third = insertRecord(42, 401, "3", 3);
    inJournal([&] {
        ASSERT_EQ(grid().rowCount(), 3);
        ASSERT_TRUE(grid().findRow("time", "3"));
        ASSERT_EQ(list().field("id").asInteger(), third);
        db->exec("delete from accounts_dep.smena where id = " + std::to_string(first));
        turn();
        Rows hours;
        for (int r = 0; r < grid().rowCount(); ++r) hours.push_back(grid().cellText(r, 5));
        std::sort(hours.begin(), hours.end());
        EXPECT_EQ(hours, (Rows{"2", "3"}));
        EXPECT_EQ(list().field("id").asInteger(), third);
        EXPECT_EQ(grid().cellText(grid().currentRow(), 5), "3");
    });
}

TEST_F(LiveJournal, AnEditorKeepsThePersonsBoxesAndSaysTheRowChanged) {
    long long id = insertRecord(40, 401, "4", 8);
    inJournal([&] {
        whenShown("TForm11", [&] {
            editor().Edit6.replaceText("9");
            clearStatements();
            db->exec("update accounts_dep.smena set time = 3 where id = " + std::to_string(id));
            turn();
            EXPECT_EQ(editor().notice(), "Запись изменена другим пользователем");
            EXPECT_EQ(editor().Edit6.text(), "9");
            EXPECT_EQ(listReads(), 0) << "the journal under the editor waits";
            EXPECT_EQ(live->waiting(), 1u);
            editor().cancelButton->click();
        });
        journal().Button2.click();
        // the journal reads its list again after the editor itself: nothing is left to read
        EXPECT_EQ(workers(), (Rows{"Иванов Пётр Сергеевич 3"}));
        clearStatements();
        turn(1s);
        EXPECT_EQ(listReads(), 0);
        EXPECT_EQ(live->waiting(), 0u);
    });
    inJournal([&] {
        whenShown("TForm11", [&] {
            EXPECT_EQ(editor().notice(), "") << "the next showing starts quiet";
            editor().close();
        });
        journal().Button2.click();
    });
}

TEST_F(LiveJournal, AnEditorOfAnotherRowStaysQuiet) {
    long long id = insertRecord(40, 401, "4", 8);
    long long other = insertRecord(41, 402, "1", 1);
    inJournal([&] {
        ASSERT_TRUE(grid().findRow("time", "8"));
        whenShown("TForm11", [&] {
            db->exec("update accounts_dep.smena set time = 2 where id = " + std::to_string(other));
            // a change of the edited row's columns the editor does not show is no change to it
            db->exec("update accounts_dep.smena set prize = 5 where id = " + std::to_string(id));
            turn();
            EXPECT_EQ(editor().notice(), "");
            editor().close();
        });
        journal().Button2.click();
    });
}

TEST_F(LiveJournal, AHiddenWindowDoesNotReadAndAShownOneReadsWhatItMissed) {
    insertRecord(40, 401, "4", 8);
    inJournal([&] {});  // opened and closed: its list stays open in the data module
    ASSERT_TRUE(list().isActive());
    clearStatements();
    insertRecord(41, 402, "2", 6);
    turn();
    turn(5s);
    EXPECT_EQ(listReads(), 0);
    EXPECT_EQ(list().recordCount(), 1);
    inJournal([&] {
        int opening = listReads();  // the window reads its lists as it opens
        EXPECT_EQ(grid().rowCount(), 2);
        turn(5s);
        EXPECT_EQ(listReads(), opening) << "read since the change: nothing more to read";
    });
}

TEST_F(LiveJournal, AStormOfSavesIsReadAtMostOnceASecondAndEndsInTheLastState) {
    long long id = insertRecord(40, 401, "1", 1);
    inJournal([&] {
        clearStatements();
        // a save every 100 ms for ten seconds
        for (int i = 1; i <= 100; ++i) {
            db->exec("update accounts_dep.smena set kol_vo = " + std::to_string(i) + " where id = " + std::to_string(id));
            turn(100ms);
        }
        turn(1s);
        EXPECT_LE(listReads(), 11);
        EXPECT_GE(listReads(), 9);
        EXPECT_EQ(list().field("kol_vo").asString(), "100");
        EXPECT_EQ(live->waiting(), 0u);
    });
}

TEST_F(LiveJournal, ALargeListWaitsForThePersonToPause) {
    insertRecord(40, 401, "4", 8);
    live->setLargeList(0);
    inJournal([&] {
        clearStatements();
        insertRecord(41, 402, "2", 6);
        journal().CBox1.setCheckedByUser(!journal().CBox1.isChecked());  // the person acts
        turn(1s);
        EXPECT_EQ(listReads(), 0);
        turn(1s);
        EXPECT_EQ(listReads(), 0);
        turn(1s);
        EXPECT_EQ(listReads(), 1) << "three seconds without a keystroke";
        EXPECT_EQ(grid().rowCount(), 2);
    });
}

TEST_F(LiveJournal, AQuestionOnScreenHoldsTheReadBack) {
    insertRecord(40, 401, "4", 8);
    inJournal([&] {
        clearStatements();
        insertRecord(41, 402, "2", 6);
        driver.onMessage = [&](const ui::TestDriver::Message&) { turn(); };
        ui::Application::instance().dispatch([] { ui::MessageBox("Проверка", "Проверка", ui::Icon::Information); });
        driver.onMessage = nullptr;
        EXPECT_EQ(listReads(), 0);
        turn();
        EXPECT_EQ(listReads(), 1);
    });
}

TEST_F(LiveJournal, AfterAReconnectTheListReadsWhatItMissed) {
    insertRecord(40, 401, "4", 8);
    inJournal([&] {
        auto& c = forms->DataModule6->ADO_DB;
        db->exec("select pg_terminate_backend(" + std::to_string(PQbackendPID(c.handle())) + ")");
        insertRecord(41, 402, "2", 6);
        std::string error;
        ASSERT_TRUE(c.reconnect(error)) << error;
        EXPECT_TRUE(c.isListening());
        EXPECT_EQ(grid().rowCount(), 2);
        clearStatements();
        insertRecord(42, 402, "1", 1);
        turn(1s);
        EXPECT_EQ(listReads(), 1);
        EXPECT_EQ(grid().rowCount(), 3);
    });
}

// A change this client made itself: the lists read before it read it again, the list the
// saving window read since shows it already and is not read twice.
TEST_F(LiveJournal, ThisClientsOwnSaveIsReadOnlyByListsReadBeforeIt) {
    long long id = insertRecord(40, 401, "4", 8);
    inJournal([&] {
        auto& c = forms->DataModule6->ADO_DB;
        const std::string save = "update accounts_dep.smena set time = time + 1 where id = " + std::to_string(id);
        clearStatements();
        c.begin();
        c.run(save);
        c.commit();
        turn(1s);
        EXPECT_EQ(listReads(), 1) << "the list was read before the save";
        EXPECT_EQ(grid().cellText(0, 5), "9");

        c.begin();
        c.run(save);
        c.commit();
        journal().Button8.click();  // the saving window reads its list again itself
        EXPECT_EQ(grid().cellText(0, 5), "10");
        clearStatements();
        turn(1s);
        turn(1s);
        EXPECT_EQ(listReads(), 0) << "read since the save, nothing to read again";
    });
}

} // namespace
} // namespace velt
