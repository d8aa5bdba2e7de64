/*
 * Checks the data module's shared datasets against a test database. Every dataset opens once its
 * parameters are set and then has each field it declares. A few datasets are also checked in
 * depth: the department list, the product lines with their client filter, the process cost, what a
 * disconnect does to open datasets, and posting to the version row. Each test uses the fixture's
 * dm for the module and db for a separate session, and parameters must be set before open() is
 * called.
 */
#include <gtest/gtest.h>

#include "data/db_error.h"
#include "tests/support/test_db.h"

namespace velt {
namespace {

class SharedDatasets : public test::DbTest {};

// Every parameter that any shared dataset needs is set first, so the loop below can open all of
// them without a missing-parameter failure; smena(1) to smena(4) are the four shift datasets.
TEST_F(SharedDatasets, EveryOneOpensOnTheSchemaAndDeliversItsDeclaredFields) {
    dm->operation.setParam("id_proc_tech", 1LL);
    for (int s = 1; s <= 4; ++s) {
        dm->smena(s).setParam("data", DateTime::today());
        dm->smena(s).setParam("OK", std::string("ta"));
    }
    dm->app_spec.setParam("ii_id1", 1LL);
    dm->app_spec.setParam("ii_id2", 1LL);
    dm->user.setParam("s_name", std::string("nobody"));
    auto all = dm->sharedDatasets();
    EXPECT_EQ(all.size(), 22u);  // 21 datasets, the shift list being four
    for (Dataset* d : all) {
        // Every dataset must start closed, so opening it here is its first open in this fixture.
        EXPECT_FALSE(d->isActive()) << d->name();
        EXPECT_NO_THROW(d->open()) << d->name();
        EXPECT_TRUE(d->isActive()) << d->name();
        EXPECT_FALSE(d->declaredFields().empty()) << d->name();
        // Each declared field must exist by that name on the opened dataset, so a declaration that
        // names a column the query does not return fails here.
        for (auto& f : d->declaredFields()) EXPECT_TRUE(d->hasField(f.name)) << d->name() << "." << f.name;
        // Closing each dataset after its check means that, once the loop ends, all of them are
        // inactive again.
        d->close();
    }
}

// Row 52 points at parent 999, which does not exist, so an inner join to the parent, or a filter
// of the same effect, leaves it out; row 50 has parent 0 and shows an empty s_parent.
TEST_F(SharedDatasets, DepartmentWithAMissingParentIsNotListed) {
    // An orphan left from before the server kept references (its triggers are off for this insert).
    db->exec("set session_replication_role = replica;"
             "insert into cmn_department.department(id, s_caption, id_parent, type) values"
             " (50, 'Завод', 0, -1), (51, 'Цех', 50, -1), (52, 'Сирота', 999, -1)");
    // Opened without parameters: the department list takes none.
    dm->department.open();
    std::vector<std::string> names;
    for (dm->department.first(); !dm->department.eof(); dm->department.next())
        names.push_back(dm->department.field("s_caption").asString() + "/" + dm->department.field("s_parent").asString());
    // Expected order and content: the plant with no parent name, then the shop under the plant;
    // the orphan is absent.
    EXPECT_EQ(names, (std::vector<std::string>{"Завод/", "Цех/Завод"}));
}

TEST_F(SharedDatasets, LinesOfAProductWithTheFilterOnAreThoseLeftToDo) {
    db->exec("insert into cmn_inventory_items.inventory_items(id, marka, id_type, id_msm, massa, ral_cons) values"
             " (10, 'Лист', 0, 4, 0, 0), (11, 'Рама', 2, 4, 2, 0);"
             "insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds) values ('ТП', 11, 10);"
             "insert into cmn_contractor.jur_person(id, s_caption) values (1, 'ООО Заказчик');"
             "insert into cmn_contractor.person(id, s_caption) values (1, 'Иванов');"
             "insert into mnf_app.app_doc(id, id_jur_person, id_person) values (1, 1, 1);"
             "insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, done, id_ral) values"
             " (1, 1, 11, 5, 5, 0), (2, 1, 11, 5, 2, 0), (3, 1, 11, 4, 0, 0)");
    // Both item bounds are set to 11, so the query reads the lines of this one product.
    dm->app_spec.setParam("ii_id1", 11LL);
    dm->app_spec.setParam("ii_id2", 11LL);
    dm->app_spec.open();
    // Unfiltered, all three lines are present, the finished one included.
    EXPECT_EQ(dm->app_spec.recordCount(), 3);
    // The filter is switched on after open(), so it works on the loaded rows on the client side;
    // the next query is not re-run.
    dm->app_spec.setFiltered(true);
    std::vector<int> ids;
    for (dm->app_spec.first(); !dm->app_spec.eof(); dm->app_spec.next()) ids.push_back(dm->app_spec.field("id").asInt());
    EXPECT_EQ(ids, (std::vector<int>{3, 2}));
    // The filter text the dataset holds is cnt_done>0, which is what removes the finished line.
    EXPECT_EQ(dm->app_spec.filter(), "cnt_done>0");
}

TEST_F(SharedDatasets, ProcessWithoutOperationsCostsZero) {
    // The process has no operations, so its cost has nothing to sum.
    db->exec("insert into cmn_inventory_items.inventory_items(id, marka, id_type, id_msm) values (11, 'Рама', 2, 4);"
             "insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds) values ('Пустой', 11, 0)");
    dm->proc_tech.open();
    ASSERT_EQ(dm->proc_tech.recordCount(), 1);
    // full_price must come back as the text "0" and must not be null; this test requires a null
    // sum to be replaced with zero.
    EXPECT_EQ(dm->proc_tech.field("full_price").asString(), "0");
    EXPECT_FALSE(dm->proc_tech.field("full_price").isNull());
}

TEST_F(SharedDatasets, ReconnectingClosesEveryOpenDataset) {
    dm->role.open();
    dm->jur_person.open();
    // The parsed target is not used further; only the disconnect below matters here.
    auto target = ConnectionTarget::fromArguments({"unused"});
    (void)target;
    // Disconnecting the module's connection must close every dataset opened on it, so both
    // datasets checked below have to be inactive afterwards.
    dm->ADO_DB.disconnect();
    EXPECT_FALSE(dm->role.isActive());
    EXPECT_FALSE(dm->jur_person.isActive());
}

TEST_F(SharedDatasets, VersionRowReadsAndPostsThroughTheTableDataset) {
    // The test login cannot update ver without this grant, so the edit and post below would be
    // refused.
    db->exec("grant update on ver to velt_test");  // the administration's right
    dm->ver.open();
    dm->ver.first();
    // The separator stored in the version row is a point in the test database.
    EXPECT_EQ(dm->ver.field("delim").asString(), ".");
    dm->ver.edit();
    dm->ver.setFieldValue("d", 20261211LL);
    dm->ver.post();
    dm->ver.close();
    // The posted value is read back from another session, which shows that post() wrote it through
    // to the table.
    EXPECT_EQ(db->value("select d from ver"), "20261211");
}

} // namespace
} // namespace velt
