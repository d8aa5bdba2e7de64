#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "data/connection.h"

namespace velt {

// Lookups of taking a line into work; the production-request register and the reserve
// window run them with the same texts and parameters.
namespace request_queries {
inline constexpr const char* proc_tech =
    "SELECT pt.*, s.price, ii.marka, ii.id_type \n"
    "FROM mnf_proc_tech.proc_tech pt\n"
    "left join stk_stocks.stock s on  s.id_ii = pt.id_gds\n"
    "left join cmn_inventory_items.inventory_items ii on  ii.id=pt.id_gds\n"
    "where pt.id_inventory_items =:id_ii";
inline constexpr const char* price_ral = "SELECT s.price FROM stk_stocks.stock s  where s.id_ii = :id_ii";
inline constexpr const char* app_doc = "select * from mnf_app.app_doc ad where ad.id_app_spec =:id_app_spec";
inline constexpr const char* gds_needed =
    "select pt.*, ii.massa \n"
    "from mnf_proc_tech.proc_tech pt, cmn_inventory_items.inventory_items ii \n"
    "where pt.id_inventory_items = :id_ii and ii.id = pt.id_inventory_items";
inline constexpr const char* cost_price =
    "select ii.cost_price from cmn_inventory_items.inventory_items ii\n"
    "where ii.id=:id_ii";

// The line as it is now, under lock, with what its decisions rest on: the needs of its
// product, the material of the product's (first) technological process and the request's
// customer, person and dates.
inline constexpr const char* lockLine =
    "select as1.accept, as1.id_app_doc, as1.id_ii, as1.id_ral,"
    " (ii.massa*as1.cnt)::t_money as gds_need, (ii.ral_cons*as1.cnt)::t_money as ral_need,"
    " pm.id_gds, gds.id_type as id_type_gds, ad.id_jur_person, ad.id_person, ad.d_mnf, ad.d_out"
    " from mnf_app.app_spec as1"
    " left join mnf_app.app_doc ad on ad.id = as1.id_app_doc"
    " left join cmn_inventory_items.inventory_items ii on ii.id = as1.id_ii"
    " left join lateral (select pt.id_gds from mnf_proc_tech.proc_tech pt"
    " where pt.id_inventory_items = as1.id_ii order by pt.id limit 1) pm on true"
    " left join cmn_inventory_items.inventory_items gds on gds.id = pm.id_gds"
    " where as1.id = $1 for update of as1";

// The stock rows of the material ($1) and of the paint ($2), locked in one order so that
// two lines sharing an item wait for each other instead of deadlocking; the free stock of
// each is the sum of the free quantities of its rows, in whatever warehouse.
inline constexpr const char* lockStock =
    "select sum(free) filter (where id_ii = $1) as stk_gds,"
    " sum(free) filter (where id_ii = $2) as stk_ral"
    " from (select s.id_ii, s.count - s.reserve as free from stk_stocks.stock s"
    " where s.id_ii = $1 or s.id_ii = $2 order by s.id for update) locked";

// A purchase request raised for the line that holds a line for the item.
inline constexpr const char* purchaseFor =
    "select pd.id from stk_purchase.purchase_doc pd where pd.id_app_spec = $1 and exists"
    " (select 1 from stk_purchase.purchase_spec ps where ps.id_purchase_doc = pd.id and ps.id_gds = $2)";
} // namespace request_queries

// What the person is told.
namespace request_messages {
inline constexpr const char* kAlreadyInWork = "Позиция уже в работе!";
inline constexpr const char* kZeroMaterialNeed = "Потребность ТМЦ не может быть 0";
inline constexpr const char* kZeroPaintNeed = "Потребность краски не может быть 0";
inline constexpr const char* kNoProcess = "Техпроцесс не найден!";
inline constexpr const char* kBlanksExist = "Заявка на производство заготовок уже создана";
inline constexpr const char* kNoBlankProcess = "Нет ТП для производства заготовок";
inline constexpr const char* kMaterialPurchaseExists = "Заявка на закупку МТР уже создана";
inline constexpr const char* kPaintPurchaseExists = "Заявка на закупку краски уже создана";
inline constexpr const char* kBlanksCreated = "Создана заявка на производство заготовок";
inline constexpr const char* kMaterialPurchaseCreated = "Создана заявка на закупку МТР";
inline constexpr const char* kPaintPurchaseCreated = "Создана заявка на закупку краски";
// Free stock found under lock could not be held after all: never expected, and nothing stays.
inline constexpr const char* kStockShortMessage = "Недостаточно свободного остатка ТМЦ для резерва.";
} // namespace request_messages

// A list the calling window re-opens after a step of the action.
enum class RequestList {
    None,
    Lines,             // the request lines the window shows, back at the same record
    PurchaseRequests,  // the document list of the purchase register
    CurrentProduction, // the current-production list, back at the same record
};

// Where the two windows that take a line into work differ.
struct TakeIntoWorkOptions {
    // Quantity of a follow-up document, and whether one is raised: the shortage (need
    // minus free stock, raised when above 0) or the whole need (raised when the line is
    // not covered and the need is above 0).
    enum class FollowUp { Shortage, WholeNeed };
    FollowUp followUp = FollowUp::Shortage;
    // With no line to take (id 0): nothing happens, or every value reads as empty and the
    // line stops at the zero material need.
    enum class EmptyList { Nothing, ZeroMaterialNeed };
    EmptyList emptyList = EmptyList::Nothing;
    // What is re-opened after each kind of step.
    RequestList afterReserve = RequestList::Lines;
    RequestList afterBlanks = RequestList::Lines;
    RequestList afterPurchase = RequestList::PurchaseRequests;

    // The production-request register.
    static TakeIntoWorkOptions productionRequests() { return {}; }
    // The reserve window of one product, opened from the current-production list.
    static TakeIntoWorkOptions reserveWindow() {
        TakeIntoWorkOptions o;
        o.followUp = FollowUp::WholeNeed;
        o.emptyList = EmptyList::ZeroMaterialNeed;
        o.afterBlanks = RequestList::CurrentProduction;
        o.afterPurchase = RequestList::CurrentProduction;
        return o;
    }
};

// One step to show, in order: re-open a list, then tell the person (when there is a text).
struct TakeIntoWorkStep {
    RequestList reopen = RequestList::None;
    std::string message;
    bool isError = false;  // "Ошибка" with the stop icon; otherwise "Сообщение", information
};

struct TakeIntoWorkResult {
    std::vector<TakeIntoWorkStep> steps;
    bool reserved = false;               // material and paint reserved, line in state 1
    long long blanksRequestId = 0;       // the request for blanks raised
    long long purchaseRequestId = 0;     // the purchase request raised (material, paint or both)
    bool materialPurchased = false;
    bool paintPurchased = false;
};

// Takes request line `lineId` into work inside the caller's transaction. The line and the
// stock rows of its material and paint are locked first, and every decision is made on
// what they hold now: a line taken by someone else meanwhile is refused, and the free
// stock is that of the moment, so two lines never reserve together more than is free.
// Covered: issue rows, the material and the paint reserved for the line on definite stock
// rows (raw materials first, the largest free quantity first, split where one row does not
// cover), the line in state 1. Not covered: a request for blanks or purchase requests. A line
// without paint (id_ral 0) has no paint need. Decimals are written with `separator`.
// A line that is gone raises StaleRowError.
TakeIntoWorkResult TakeIntoWork(Connection& connection, const TakeIntoWorkOptions& options, long long lineId,
                                std::string_view separator);

// Decimals of the action, exactly, in millionths (the finest scale of the stock columns).
namespace request_amounts {
// Reads a server or shown number ("12.5", "-0,25"); empty or absent reads as 0.
long long parseMillionths(std::string_view text);
// Rounded to the nearest multiple of 0.0001, ties to even.
long long roundToTenThousandths(long long millionths);
// The shown text of an amount: "12,5", "0,0001", "3".
std::string shownAmount(long long millionths);
} // namespace request_amounts

} // namespace velt
