# Sources of the shopfloor windows (headers-only windows need no entry).
list(APPEND VELT_WINDOW_SOURCES
  shopfloor/shift_journal.cpp
  shopfloor/shift_record.cpp
  shopfloor/shift_actions.cpp
  shopfloor/time_sheet.cpp
  shopfloor/finished_goods_actions.cpp
  shopfloor/finished_stock.cpp
  shopfloor/finished_receipts.cpp
  shopfloor/finished_receipt_order.cpp
  shopfloor/finished_receipt_lines.cpp
)
