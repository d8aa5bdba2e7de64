/*
 * Takes one production-request line into work inside the caller's transaction. TakeIntoWork runs a
 * single Taking, which locks the line with lockLine and then locks and sums the free stock of the
 * line's material and paint. It then either reserves (issue rows, the line accepted in state 1,
 * stock_ledger reservations) or raises follow-up documents (a request for blanks, or purchase
 * lines). Nothing is shown here: each refusal or notice is appended to the result's steps for the
 * window to play back. Needs and free stock are compared as integer millionths.
 */
#include "orders/request_actions.h"

#include <optional>

#include "data/query.h"
#include "data/row_access.h"
#include "data/sql_compose.h"
#include "data/stock_ledger.h"
#include "data/values.h"

namespace velt {

namespace request_amounts {

// Reads the sign, the whole digits and up to six fraction digits, stopping at the first other
// character. A seventh fraction digit of 5 or more rounds the magnitude up; later digits are
// ignored. "-0,25" gives fraction 25, padded to 250000, so the result is -250000; "1.0000005"
// gives 1000001.
long long parseMillionths(std::string_view text) {
    std::string t = trimmed(text);
    if (t.empty()) return 0;
    bool negative = false;
    size_t i = 0;
    if (t[i] == '-' || t[i] == '+') negative = t[i++] == '-';
    long long whole = 0, fraction = 0;
    int digits = 0;
    bool roundUp = false;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) whole = whole * 10 + (t[i] - '0');
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            if (digits < 6) {
                fraction = fraction * 10 + (t[i] - '0');
                ++digits;
            } else if (digits == 6) {
                roundUp = t[i] >= '5';
                ++digits;
            }
        }
    }
    for (; digits < 6; ++digits) fraction *= 10;
    long long value = whole * 1000000 + fraction + (roundUp ? 1 : 0);
    return negative ? -value : value;
}

long long roundToTenThousandths(long long millionths) {
    // Floor division keeps the remainder in 0..99 for negatives too: -150 gives q -2 and r 50, not
    // -1 and -50. A remainder above 50 rounds up, and exactly 50 goes to the even quotient, so 250
    // gives 200, 350 gives 400 and -150 gives -200.
    long long q = millionths / 100, r = millionths % 100;
    if (r < 0) {
        r += 100;
        --q;
    }
    if (r > 50 || (r == 50 && (q & 1))) ++q;
    return q * 100;
}

std::string shownAmount(long long millionths) {
    bool negative = millionths < 0;
    // Negating in unsigned arithmetic also covers the smallest long long. 12500000 becomes
    // "12.500000" and 100 becomes "0.000100" before formatNumberText.
    unsigned long long v = negative ? 0ULL - (unsigned long long)millionths : (unsigned long long)millionths;
    std::string fraction = std::to_string(v % 1000000);
    fraction.insert(0, 6 - fraction.size(), '0');
    return formatNumberText((negative ? "-" : "") + std::to_string(v / 1000000) + "." + fraction);
}

} // namespace request_amounts

namespace {

using namespace request_messages;
using request_amounts::parseMillionths;
using request_amounts::roundToTenThousandths;
using request_amounts::shownAmount;

// The locked line as the decisions need it. Each need is kept three ways: shown text, sent to SQL
// through decimal; the server's own text, for stock_ledger; and millionths, for comparison.
struct Line {
    long long id = 0;
    bool accept = false;
    long long idAppDoc = 0, idIi = 0, idRal = 0;
    std::optional<long long> idGds;  // none: the product has no technological process
    long long idTypeGds = 0;
    std::string gdsNeedText, ralNeedText;  // shown form, as the register shows them
    std::string gdsNeedSql = "0", ralNeedSql = "0";  // as the server wrote them
    long long gdsNeed = 0, ralNeed = 0;    // millionths
    long long idJurPerson = 0, idPerson = 0;
    std::string dMnf, dOut;  // dd.mm.yyyy
};

// Absent, empty or unparseable values read as 0, and the checks below treat 0 as no item.
long long integerOf(const std::optional<std::string>& v) {
    if (!v || v->empty()) return 0;
    auto n = parseNumber(*v);
    return n ? (long long)*n : 0;
}

// A date that does not parse is passed on as the server wrote it.
std::string dateOf(const std::optional<std::string>& v) {
    if (!v) return {};
    auto d = DateTime::parse(*v);
    return d ? d->toDateText() : *v;
}

std::string numberOf(const std::optional<std::string>& v) { return v ? formatNumberText(*v) : std::string(); }

Line lockLine(Connection& c, long long lineId) {
    auto row = queryRow(c, request_queries::lockLine, {std::to_string(lineId)});
    if (!row) throw StaleRowError(kRowDeletedMessage);
    const NamedRow& r = *row;
    Line l;
    l.id = lineId;
    l.accept = r.flag("accept") || r.text("accept") == "1";
    l.idAppDoc = integerOf(r.value("id_app_doc"));
    l.idIi = integerOf(r.value("id_ii"));
    l.idRal = integerOf(r.value("id_ral"));
    l.gdsNeedText = numberOf(r.value("gds_need"));
    l.ralNeedText = numberOf(r.value("ral_need"));
    l.gdsNeedSql = r.value("gds_need").value_or("0");
    l.ralNeedSql = r.value("ral_need").value_or("0");
    l.gdsNeed = parseMillionths(l.gdsNeedText);
    l.ralNeed = parseMillionths(l.ralNeedText);
    // idGds is set only for a non-null id_gds, so a product without a process stays empty rather
    // than 0.
    if (!r.isNull("id_gds")) l.idGds = integerOf(r.value("id_gds"));
    l.idTypeGds = integerOf(r.value("id_type_gds"));
    l.idJurPerson = integerOf(r.value("id_jur_person"));
    l.idPerson = integerOf(r.value("id_person"));
    l.dMnf = dateOf(r.value("d_mnf"));
    l.dOut = dateOf(r.value("d_out"));
    // A line without paint needs none, whatever its product would take.
    if (l.idRal == 0) {
        l.ralNeed = 0;
        l.ralNeedText = "0";
        l.ralNeedSql = "0";
    }
    return l;
}

// A lookup of the action: its fixed text, one identifier, positioned on its first row.
struct Lookup {
    Query q;
    Lookup(Connection& c, const char* name, const char* text, const char* param, long long id) : q(c, name, text) {
        q.setParam(param, id);
        q.open();
        q.first();
    }
    bool isEmpty() const { return q.isEmpty(); }
};

class Taking {
public:
    Taking(Connection& c, const TakeIntoWorkOptions& o, std::string_view separator)
        : c_(c), o_(o), sep_(separator) {}

    TakeIntoWorkResult run(long long lineId) {
        // With no line, the reserve window's option records the zero-need refusal, while the
        // register's records nothing. Every path hands result_ over by move, so a Taking serves
        // one run.
        if (lineId <= 0) {
            if (o_.emptyList == TakeIntoWorkOptions::EmptyList::ZeroMaterialNeed) refuse(kZeroMaterialNeed);
            return std::move(result_);
        }
        Line l = lockLine(c_, lineId);
        if (l.accept) {
            refuse(kAlreadyInWork);
            return std::move(result_);
        }
        long long stkGds = 0, stkRal = 0;
        // Stock is locked and read only when the line has a material or a paint; with neither,
        // both free amounts stay 0.
        if (l.idGds || l.idRal) {
            ParamValues ids{l.idGds ? std::optional(std::to_string(*l.idGds)) : std::nullopt,
                            l.idRal ? std::optional(std::to_string(l.idRal)) : std::nullopt};
            auto free = queryRow(c_, request_queries::lockStock, ids);
            if (free) {
                stkGds = parseMillionths(free->text("stk_gds"));
                stkRal = parseMillionths(free->text("stk_ral"));
            }
        }
        // Paint counts only for a line with paint. A need of 12.5 with 10 free is 12500000 against
        // 10000000, so the line is not covered. A zero need with no stock counts as covered and is
        // then refused in reserve.
        bool covered = stkGds >= l.gdsNeed && (l.idRal == 0 || stkRal >= l.ralNeed);
        if (covered) reserve(l);
        else raiseFollowUps(l, stkGds, stkRal);
        return std::move(result_);
    }

private:
    void refuse(const char* text) { result_.steps.push_back({RequestList::None, text, true}); }
    void tell(RequestList reopen, const char* text) { result_.steps.push_back({reopen, text, false}); }
    std::string decimal(const std::string& shown) const { return NormalizeDecimal(shown, sep_); }
    void send(const std::string& sql) { c_.run(sql); }

    void reserve(const Line& l) {
        if (l.gdsNeed == 0) return refuse(kZeroMaterialNeed);
        if (l.ralNeed == 0 && l.idRal != 0) return refuse(kZeroPaintNeed);
        Lookup process(c_, "proc_tech", request_queries::proc_tech, "id_ii", l.idIi);
        if (process.isEmpty()) return refuse(kNoProcess);
        // The issue row's material and price come from the first row of the proc_tech lookup. It
        // is written with stock-out 0 and accept false, and tied to the request and the line.
        send("INSERT INTO stk_stocks.spec_out(id_gds, id_stock_out, cnt_gds, price, d_datetime, accept, id_app_doc, "
             "id_app_spec) VALUES(" +
             SqlInt(process.q.field("id_gds").asInteger()) + ", 0, " + decimal(l.gdsNeedText) + ", " +
             decimal(process.q.field("price").asString()) + ", now()::t_datetime, false, " + SqlInt(l.idAppDoc) +
             ", " + SqlInt(l.id) + ")");
        // The paint quantity is re-read from its shown text through parseNumber and FloatToStr,
        // unlike the material's.
        if (l.idRal > 0) {
            Lookup paintPrice(c_, "price_ral", request_queries::price_ral, "id_ii", l.idRal);
            send("INSERT INTO stk_stocks.spec_out(id_gds, id_stock_out, cnt_gds, price, d_datetime, accept, "
                 "id_app_doc, id_app_spec) VALUES(" +
                 SqlInt(l.idRal) + ", 0, " + decimal(FloatToStr(parseNumber(l.ralNeedText).value_or(0))) + ", " +
                 decimal(paintPrice.q.field("price").asString()) + ", now()::t_datetime, false, " +
                 SqlInt(l.idAppDoc) + ", " + SqlInt(l.id) + ")");
        }
        executeChanging(c_, "UPDATE mnf_app.app_spec SET accept=true, state=1 WHERE id=" + SqlInt(l.id));
        // The need is held for this line on definite rows; the stock rows were read under lock
        // above, so what was found free is still free.
        std::string reservation = stock_ledger::lineReservation(l.id);
        // stock_ledger::reserve returns, as text, what it could not hold. A positive shortfall for
        // either item throws, which leaves the rows written above to the caller's transaction.
        std::string shortMaterial = stock_ledger::reserve(c_, reservation, l.idGds.value_or(0), 0, l.gdsNeedSql,
                                                          stock_ledger::kMaterialOrder, stock_ledger::kTake, l.id, l.id);
        std::string shortPaint = "0";
        if (l.idRal > 0)
            shortPaint = stock_ledger::reserve(c_, reservation, l.idRal, 0, l.ralNeedSql, stock_ledger::kMaterialOrder,
                                               stock_ledger::kTake, l.id, l.id);
        if (stock_ledger::isPositive(shortMaterial) || stock_ledger::isPositive(shortPaint))
            throw DbError(kStockShortMessage, "P0001");
        result_.reserved = true;
        result_.steps.push_back({o_.afterReserve, {}, false});
    }

    void raiseFollowUps(const Line& l, long long stkGds, long long stkRal) {
        bool whole = o_.followUp == TakeIntoWorkOptions::FollowUp::WholeNeed;
        // With Shortage, a need of 12.5 with 10.00003 free leaves 2499970, rounded to 2500000
        // (2.5). WholeNeed raises 12.5 whatever is free. A shortage at or below zero, as when only
        // the paint is short, raises nothing for that item.
        long long g = roundToTenThousandths(whole ? l.gdsNeed : l.gdsNeed - stkGds);
        long long r = l.idRal == 0 ? 0 : roundToTenThousandths(whole ? l.ralNeed : l.ralNeed - stkRal);
        if (g > 0) {
            // A material with no technological process is refused. A material with a nonzero type
            // is made as blanks; any other is bought.
            if (!l.idGds) refuse(kNoProcess);
            else if (l.idTypeGds != 0) requestBlanks(l, *l.idGds, g);
            else
                result_.materialPurchased =
                    purchase(l, *l.idGds, g, kMaterialPurchaseExists, kMaterialPurchaseCreated);
        }
        // Paint is bought whatever happened to the material; when the material was also bought,
        // both go into the same purchase request.
        if (r > 0) result_.paintPurchased = purchase(l, l.idRal, r, kPaintPurchaseExists, kPaintPurchaseCreated);
    }

    void requestBlanks(const Line& l, long long blank, long long g) {
        // One request for blanks per line: an existing app_doc for the line is refused, and so is
        // a blank with no process.
        if (!Lookup(c_, "app_doc", request_queries::app_doc, "id_app_spec", l.id).isEmpty())
            return refuse(kBlanksExist);
        if (Lookup(c_, "proc_tech", request_queries::proc_tech, "id_ii", blank).isEmpty())
            return refuse(kNoBlankProcess);
        Lookup needed(c_, "gds_needed", request_queries::gds_needed, "id_ii", blank);
        Lookup cost(c_, "cost_price", request_queries::cost_price, "id_ii", blank);
        long long blankMaterial = needed.q.field("id_gds").asInteger();
        std::string blankCost = cost.q.field("cost_price").asString();
        // The new request copies the customer, person and dates of the original and points back at
        // its request and line.
        long long doc = insertReturningId(
            c_, "INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out, id_app_doc, id_app_spec)VALUES(" +
                    SqlInt(l.idJurPerson) + ", " + SqlInt(l.idPerson) + ", '" + l.dMnf + "', '" + l.dOut + "'," +
                    SqlInt(l.idAppDoc) + "," + SqlInt(l.id) + ")");
        // Its single line is the blank in quantity g, with no paint, price 0, the material of the
        // blank's process and the blank's cost price.
        send("INSERT INTO mnf_app.app_spec(id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price)VALUES(" +
             SqlInt(blank) + ", " + decimal(shownAmount(g)) + ", " + SqlInt(doc) + ", 0," + SqlInt(blankMaterial) +
             ", 0, " + decimal(blankCost) + ")");
        result_.blanksRequestId = doc;
        tell(o_.afterBlanks, kBlanksCreated);
    }

    // A purchase line for the item, unless a purchase request of the line holds one; the
    // request raised earlier in this action takes it as its second line.
    bool purchase(const Line& l, long long item, long long quantity, const char* exists, const char* created) {
        // The check for an existing request is per line and item, so a paint purchase is still
        // raised when only a material purchase exists.
        if (queryRow(c_, request_queries::purchaseFor, {std::to_string(l.id), std::to_string(item)})) {
            refuse(exists);
            return false;
        }
        long long doc = result_.purchaseRequestId;
        if (!doc)
            doc = insertReturningId(c_, "INSERT INTO stk_purchase.purchase_doc(id_person, d_in, id_app_doc, "
                                        "id_app_spec)VALUES(" +
                                            SqlInt(l.idPerson) + ", '" + l.dMnf + "'," + SqlInt(l.idAppDoc) + "," +
                                            SqlInt(l.id) + ")");
        std::string q = decimal(shownAmount(quantity));
        // The rounded quantity is written as both the ordered and the needed count.
        send("INSERT INTO stk_purchase.purchase_spec(id_gds, cnt, id_purchase_doc, cnt_need)VALUES(" + SqlInt(item) +
             ", " + q + ", " + SqlInt(doc) + ", " + q + ")");
        result_.purchaseRequestId = doc;
        tell(o_.afterPurchase, created);
        return true;
    }

    Connection& c_;
    const TakeIntoWorkOptions& o_;
    // The separator is copied, so the caller's string_view need not outlive the constructor.
    std::string sep_;
    TakeIntoWorkResult result_;
};

} // namespace

TakeIntoWorkResult TakeIntoWork(Connection& connection, const TakeIntoWorkOptions& options, long long lineId,
                                std::string_view separator) {
    // A new temporary Taking is made for each call, so no result carries over between lines.
    return Taking(connection, options, separator).run(lineId);
}

} // namespace velt
