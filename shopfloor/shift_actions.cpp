#include "shopfloor/shift_actions.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "data/query.h"
#include "data/sql_compose.h"
#include "data/stock_ledger.h"
#include "shopfloor/time_sheet.h"

namespace velt {

namespace {

// The pending operation rows of a line, the next one first.
const char* const kPendingOperationsText =
    "select to2.*,ot.s_caption, o.price  from mnf_proc_tech.tp_operation to2\n"
    "left join  mnf_operation.operation o on o.id=to2.operation_id \n"
    "left join mnf_operation.operation_type ot on ot.id = o.id_type\n"
    "where to2.app_spec_id =:app_spec_id and to2.cnt> to2.done \n"
    "order by to2.orderby";

const char* const kLineNeedText =
    "SELECT sum(as1.cnt-as1.done) as cnt_done\n"
    "FROM mnf_app.app_spec as1  where id = :app_spec_id\n";

// The material of an operation's process, with the material and paint a quantity consumes.
const char* const kMaterialText =
    "select o.*, ii.marka, ii.id as id_gds, (select ii1.massa*:kolvo1 from cmn_inventory_items.inventory_items ii1 "
    "where ii1.id = pt.id_inventory_items)::t_money as massa,\n"
    "(select ral_cons*:kolvo2 from cmn_inventory_items.inventory_items ii1 where ii1.id = "
    "pt.id_inventory_items)::t_money as ral_cons\n"
    "from mnf_operation.operation o, mnf_proc_tech.proc_tech pt, cmn_inventory_items.inventory_items ii \n"
    "where o.id_proc_tech = pt.id and o.id = :o_id and ii.id = pt.id_gds ";

// Paint is written off at an operation of this type, its caption compared trimmed and
// case-sensitively.
constexpr const char* kPaintingOperation = "ПОКРАСКА";

double number(const std::optional<std::string>& text) {
    if (!text) return 0;
    auto n = parseNumber(*text);
    if (!n) throw ConversionError("'" + *text + "' не является числом");
    return *n;
}


// A server number as SQL text (the server writes "." and no grouping); null is 0.
std::string sqlNumber(const std::optional<std::string>& text) { return text && !text->empty() ? *text : "0"; }

std::string priceText(double price) {
    char b[64];
    std::snprintf(b, sizeof b, "%.4f", price);
    std::string text = b;
    for (char& c : text)
        if (c == ',') c = '.';
    return text;
}

void execute(Connection& connection, const char* name, const std::string& text) {
    Command command(connection, name);
    command.setText(text);
    command.execute();
}

// The material and paint `quantity` pieces at `operationId` consume.
struct Consumption {
    long long materialId = 0;
    std::optional<std::string> material;  // massa × quantity
    std::optional<std::string> paint;     // ral_cons × quantity
};

Consumption consumption(Connection& connection, long long operationId, const std::string& quantity) {
    Query smena_gds_use(connection, "smena_gds_use", kMaterialText);
    smena_gds_use.setParam("o_id", operationId);
    smena_gds_use.setParam("kolvo1", quantity);
    smena_gds_use.setParam("kolvo2", quantity);
    smena_gds_use.open();
    Consumption out;
    if (!smena_gds_use.isEmpty()) {
        out.materialId = smena_gds_use.field("id_gds").asInteger();
        out.material = smena_gds_use.field("massa").raw();
        out.paint = smena_gds_use.field("ral_cons").raw();
    }
    return out;
}

// Writes off what a record's pieces consumed of an item against the line's reservation: the
// rows that hold it lose count and reserve, anything beyond it comes off count alone.
void writeOff(Connection& connection, long long lineId, long long itemId, const std::optional<std::string>& amount,
              long long recordId) {
    std::string a = sqlNumber(amount);
    if (itemId <= 0 || !stock_ledger::isPositive(a)) return;
    stock_ledger::consume(connection, stock_ledger::lineReservation(lineId), itemId, 0, a, stock_ledger::kShift,
                          recordId, lineId);
}

// The line row, locked: its state, what it still needs, its paint and whether its products
// are in the finished-goods warehouse.
struct LockedLine {
    long long state = 0;
    double need = 0;  // cnt - done
    long long paintId = 0;
    bool received = false;  // accept_stock 2
};

std::optional<LockedLine> lockLine(Connection& connection, long long lineId) {
    auto row = queryRow(connection,
                        "select state, cnt-done as need, id_ral, coalesce(accept_stock, 0) = 2 as received from mnf_app.app_spec "
                        "where id=$1 for update",
                        {std::to_string(lineId)});
    if (!row) return std::nullopt;
    return LockedLine{row->integer("state"), number(row->value("need")), row->integer("id_ral"), row->flag("received")};
}

// The line a record was made for, locked before the record itself: the finished-goods receipt
// locks lines and then their records, and so does every action here.
std::optional<LockedLine> lockLineOfRecord(Connection& connection, long long recordId, long long& lineId) {
    auto owner = queryRow(connection, "select id_doc_item from accounts_dep.smena where id=$1",
                          {std::to_string(recordId)});
    if (!owner) throw StaleRowError(kRowDeletedMessage);
    lineId = owner->integer("id_doc_item");
    return lockLine(connection, lineId);
}

// An operation row of the line, locked, with its operation type's caption.
struct LockedOperation {
    double need = 0;  // cnt - done
    long long orderby = 0;
    std::string type;
};

std::optional<LockedOperation> lockOperation(Connection& connection, long long lineId, long long operationId,
                                             std::optional<long long> processId) {
    std::string sql =
        "select to2.cnt-to2.done as need, to2.orderby, ot.s_caption from mnf_proc_tech.tp_operation to2 "
        "left join mnf_operation.operation o on o.id=to2.operation_id "
        "left join mnf_operation.operation_type ot on ot.id = o.id_type "
        "where to2.app_spec_id=$1 and to2.operation_id=$2";
    ParamValues params{std::to_string(lineId), std::to_string(operationId)};
    if (processId) {
        sql += " and to2.tp_id=$3";
        params.push_back(std::to_string(*processId));
    }
    sql += " order by to2.orderby for update of to2";
    auto row = queryRow(connection, sql, params);
    if (!row) return std::nullopt;
    return LockedOperation{number(row->value("need")), row->integer("orderby"), trimmed(row->text("s_caption"))};
}

// The line's next pending operation row, if any: its done.
std::optional<std::string> nextPendingDone(Connection& connection, long long lineId) {
    Query tp_o(connection, "tp_o", kPendingOperationsText);
    tp_o.setParam("app_spec_id", lineId);
    tp_o.open();
    if (tp_o.isEmpty()) return std::nullopt;
    return sqlNumber(tp_o.field("done").raw());
}

// Runs `write` so that a refusal by the database leaves nothing of it, and the transaction
// around it goes on.
template <class Write> bool refusedLeavesNothing(Connection& connection, const char* name, Write write) {
    bool savepoint = connection.inTransaction();
    if (savepoint) connection.run(std::string("savepoint ") + name);
    try {
        write();
    } catch (const DbError& e) {
        if (isInterruption(e)) throw;
        if (savepoint) connection.run(std::string("rollback to savepoint ") + name);
        return false;
    }
    if (savepoint) connection.run(std::string("release savepoint ") + name);
    return true;
}

// Pieces are whole: "4", "4.000000"; not "2.5".
bool isWholeNumber(const std::string& sqlNumber) {
    auto point = sqlNumber.find_first_of(".,");
    if (point == std::string::npos) return true;
    return sqlNumber.find_first_not_of('0', point + 1) == std::string::npos;
}

// After the brigade split the record keeps part of its pieces and each member's new record
// carries the rest: what the record wrote off is taken back and written off again record by
// record, in proportion to their pieces (to the millionth; the record keeps the remainder), so
// that deleting any one of them gives back its own part.
void shareWriteOff(Connection& connection, long long recordId, long long lineId,
                   const std::vector<std::string>& memberRecords) {
    if (memberRecords.empty()) return;
    std::string ids = "{";
    for (auto& id : memberRecords) ids += (ids.size() > 1 ? "," : "") + id;
    ids += "}";
    ResultPtr members = connection.run(
        "select id, kol_vo from accounts_dep.smena where id = any($1::integer[]) order by id", {ids});
    // the record's pieces before the split: what it kept and what its brigade got
    auto before = queryValue(connection,
                             "select coalesce(sum(kol_vo), 0)::text from accounts_dep.smena "
                             "where id = $1 or id = any($2::integer[])",
                             {std::to_string(recordId), ids}, "записи бригады");
    std::string piecesBefore = before.value_or("0");
    if (PQntuples(members.get()) == 0 || !stock_ledger::isPositive(piecesBefore)) return;
    ResultPtr written = connection.run(
        "select m.id_ii, m.id_ral, -sum(m.d_count) from stk_stocks.stock_move m where m.cause=$1 and m.id_doc=$2 "
        "and not exists (select 1 from stk_stocks.stock_move r where r.reverses=m.id) "
        "group by m.id_ii, m.id_ral order by m.id_ii, m.id_ral",
        {std::string(stock_ledger::kShift), std::to_string(recordId)});
    if (PQntuples(written.get()) == 0) return;
    stock_ledger::reverse(connection, stock_ledger::kShift, recordId, stock_ledger::kUndo);
    std::string reservation = stock_ledger::lineReservation(lineId);
    for (int i = 0; i < PQntuples(written.get()); ++i) {
        long long item = std::atoll(PQgetvalue(written.get(), i, 0));
        long long paint = std::atoll(PQgetvalue(written.get(), i, 1));
        std::string total = PQgetvalue(written.get(), i, 2);
        std::string rest = total;
        for (int m = 0; m < PQntuples(members.get()); ++m) {
            long long member = std::atoll(PQgetvalue(members.get(), m, 0));
            auto share = queryValue(connection, "select round($1::numeric * $2::numeric / $3::numeric, 6)",
                                    {total, std::string(PQgetvalue(members.get(), m, 1)), piecesBefore},
                                    "доля списания");
            auto left = queryValue(connection, "select $1::numeric - $2::numeric", {rest, share}, "остаток списания");
            rest = left.value_or("0");
            if (stock_ledger::isPositive(share.value_or("0")))
                stock_ledger::consume(connection, reservation, item, paint, *share, stock_ledger::kShift, member,
                                      lineId);
        }
        if (stock_ledger::isPositive(rest))
            stock_ledger::consume(connection, reservation, item, paint, rest, stock_ledger::kShift, recordId, lineId);
    }
}

} // namespace

SavedShiftRecord saveNewShiftRecord(Connection& connection, const NewShiftRecord& r) {
    SavedShiftRecord out;
    double pieces = number(r.quantity);
    if (!isWholeNumber(r.quantity)) {
        out.refusal.message = kFractionalPiecesMessage;
        return out;
    }
    // What the line and its operation row still need, read on the locked rows: a record another
    // master saved since the line was chosen counts.
    auto line = lockLine(connection, r.requestLineId);
    if (!line) throw StaleRowError(kRowDeletedMessage);
    if (line->received) {
        out.refusal.message = kLineReceivedMessage;
        return out;
    }
    auto operation = lockOperation(connection, r.requestLineId, r.operationId, r.processId);
    if (line->state != 2 || !operation || operation->need <= 0) {
        // Nothing of the line waits at that operation any more (or the line left production).
        out.refusal.message = pieces > 0 ? kTooManyPiecesMessage : kNoPendingOperationMessage;
        return out;
    }
    double need = std::min(line->need, operation->need);
    if (pieces > need) {
        out.refusal.message = kTooManyPiecesMessage;
        return out;
    }
    if (r.defects > pieces) {
        out.refusal.message = kTooManyDefectsMessage;
        return out;
    }

    Consumption use = consumption(connection, r.operationId, r.quantity);
    out.materialId = use.materialId;
    out.recordId = insertReturningId(
        connection,
        "insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod,ok, prize, "
        "id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values(" +
            SqlInt(r.workerId) + ", " + SqlInt(r.itemId) + ", " + SqlInt(r.operationId) + ", " + priceText(r.price) +
            "," + r.quantity + ", " + SqlInt(r.defects) + ", to_date('" + r.date.toDateText() +
            "', 'DD.MM.YYYY HH24:MI:SS'), " + SqlInt(r.shift) + ", " + SqlInt(r.colorCode) + ", " + SqlInt(r.hours) +
            ", now(), '" + "no" + "', 0, " + SqlInt(r.requestId) + ", " + SqlInt(r.requestLineId) + ", " + "0" + ", " +
            SqlInt(use.materialId) + ", " + "0" + ") returning id");

    UpdateTimeSheetDay(connection, r.workerId, r.shift, r.date);

    std::string line_ = SqlInt(r.requestLineId);
    execute(connection, "SmenaIU", "UPDATE mnf_app.app_spec SET done=done+" + r.quantity + " WHERE id=" + line_);
    execute(connection, "SmenaIU",
            "UPDATE mnf_proc_tech.tp_operation SET done=done+" + r.quantity + " WHERE app_spec_id=" + line_ +
                " and tp_id=" + SqlInt(r.processId) + " and operation_id=" + SqlInt(r.operationId));

    Query cnt_done(connection, "cnt_done", kLineNeedText);
    cnt_done.setParam("app_spec_id", r.requestLineId);
    cnt_done.open();
    if (cnt_done.field("cnt_done").asFloat() <= 0) {
        // The line's pieces are complete for this operation.
        auto next = nextPendingDone(connection, r.requestLineId);
        if (!next)
            execute(connection, "SmenaIU", "UPDATE mnf_app.app_spec SET state=3 WHERE id=" + line_);
        else
            execute(connection, "SmenaIU", "UPDATE mnf_app.app_spec SET done=" + *next + " WHERE id=" + line_);
    }

    // The material at the first operation and the paint at painting, out of what was reserved
    // for this line when it was taken into work; the movements name this record.
    if (operation->orderby == 1) writeOff(connection, r.requestLineId, use.materialId, use.material, out.recordId);
    if (operation->type == kPaintingOperation)
        writeOff(connection, r.requestLineId, line->paintId, use.paint, out.recordId);
    return out;
}

ShiftRefusal changeShiftRecord(Connection& connection, const ShiftRecordChange& change) {
    long long lineId = 0;
    auto line = lockLineOfRecord(connection, change.shown.id, lineId);
    if (line && line->received) return {kLineReceivedMessage};
    lockUnchanged(connection, change.shown);
    auto row = queryRow(connection, "select w_id, kol_vo, smena, data from accounts_dep.smena where id=$1",
                        {std::to_string(change.shown.id)});
    if (!row) throw StaleRowError(kRowDeletedMessage);
    int previous = int(row->integer("w_id"));
    double pieces = number(row->value("kol_vo"));
    int shift = int(row->integer("smena"));
    auto date = row->isNull("data") ? std::nullopt : DateTime::parse(row->text("data"));
    if (change.defects > pieces) return {kTooManyDefectsMessage};

    executeChanging(connection, "update accounts_dep.SMENA set w_id=" + SqlInt(change.workerId) +
                                    ", time=" + SqlInt(change.hours) + ", brak=" + SqlInt(change.defects) +
                                    ", vvod=now() where id=" + SqlInt(change.shown.id));
    if (!date) return {};
    // Both workers' days, the lower id first, so that two changes crossing over wait in turn.
    if (previous != change.workerId && previous < change.workerId) RepairTimeSheetDay(connection, previous, shift, *date);
    UpdateTimeSheetDay(connection, change.workerId, shift, *date);
    if (previous != change.workerId && previous > change.workerId) RepairTimeSheetDay(connection, previous, shift, *date);
    return {};
}

ShiftRefusal deleteShiftRecord(Connection& connection, long long recordId, std::string_view undoCause) {
    long long lineId = 0;
    auto line = lockLineOfRecord(connection, recordId, lineId);
    if (line && line->received) return {kLineReceivedMessage};
    auto row = queryRow(connection,
                        "select w_id, smena, data, kol_vo, ok, o_id, id_doc_item from accounts_dep.smena "
                        "where id=$1 for update",
                        {std::to_string(recordId)});
    if (!row) throw StaleRowError(kRowDeletedMessage);
    // Received into the finished-goods warehouse meanwhile, or moved to another line.
    if (trimmed(row->text("ok")) == "ok" || row->integer("id_doc_item") != lineId)
        throw StaleRowError(kRowChangedMessage);
    int worker = int(row->integer("w_id"));
    int shift = int(row->integer("smena"));
    auto date = row->isNull("data") ? std::nullopt : DateTime::parse(row->text("data"));
    std::string pieces = sqlNumber(row->value("kol_vo"));
    long long operationId = row->integer("o_id");

    auto operation = line ? lockOperation(connection, lineId, operationId, std::nullopt) : std::nullopt;

    Command DelSmena(connection, "DelSmena");
    DelSmena.setText("delete from accounts_dep.smena where id=" + SqlInt(recordId));
    if (DelSmena.execute() == 0) throw StaleRowError(kRowDeletedMessage);

    if (line && operation) {
        std::string line_ = SqlInt(lineId);
        execute(connection, "SmenaIU",
                "UPDATE mnf_proc_tech.tp_operation SET done=done-" + pieces + " WHERE app_spec_id=" + line_ +
                    " and operation_id=" + SqlInt(operationId));
        // The line's counter and state follow its operation rows again (see the header); back in
        // production it is no longer marked for a finished-goods receipt, whose labour cost
        // counted the record just deleted.
        if (line->state == 2 || line->state == 3)
            if (auto next = nextPendingDone(connection, lineId))
                execute(connection, "SmenaIU",
                        "UPDATE mnf_app.app_spec SET done=" + *next +
                            ", state=2, accept_stock=0, job_price=0 WHERE id=" + line_);
    }
    // Exactly what the record wrote off comes back, to the rows and the reservation it came
    // from, whatever rates have changed since.
    stock_ledger::reverse(connection, stock_ledger::kShift, recordId, undoCause);
    if (date) RepairTimeSheetDay(connection, worker, shift, *date);
    return {};
}

ShiftRefusal deleteShiftRecord(Connection& connection, long long recordId) {
    return deleteShiftRecord(connection, recordId, stock_ledger::kUndo);
}

BrigadeAdd addBrigadeMember(Connection& connection, long long recordId, int personId) {
    auto record = queryRow(connection, "select w_id from accounts_dep.smena where id=$1 for update",
                           {std::to_string(recordId)});
    if (!record) return BrigadeAdd::Failed;
    if (record->integer("w_id") == personId) return BrigadeAdd::AlreadyListed;
    if (queryRow(connection, "select 1 from accounts_dep.person_temp where id_smena=$1 and id_person=$2",
                 {std::to_string(recordId), std::to_string(personId)}))
        return BrigadeAdd::AlreadyListed;
    bool added = refusedLeavesNothing(connection, "brigade", [&] {
        Command ins_person(connection, "ins_person",
                           "insert into accounts_dep.person_temp(id_smena, id_person) values(:s_id,:p_id)");
        ins_person.setParam("s_id", recordId);
        ins_person.setParam("p_id", std::to_string(personId));
        ins_person.execute();
    });
    return added ? BrigadeAdd::Added : BrigadeAdd::Failed;
}

ShiftRefusal divideBetweenBrigade(Connection& connection, long long recordId) {
    long long lineId = 0;
    auto line = lockLineOfRecord(connection, recordId, lineId);
    if (line && line->received) return {kLineReceivedMessage};
    bool divided = refusedLeavesNothing(connection, "brigade", [&] {
        // the records the split adds, as its own INSERT returned them
        ResultPtr added = connection.run("select accounts_dep.divide_between_person($1)", {std::to_string(recordId)});
        std::vector<std::string> members;
        for (int i = 0; i < PQntuples(added.get()); ++i) members.emplace_back(PQgetvalue(added.get(), i, 0));
        shareWriteOff(connection, recordId, lineId, members);
    });
    if (!divided) return {kCannotSaveMessage};
    return {};
}

} // namespace velt
