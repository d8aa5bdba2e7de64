# Sources of the orders windows (headers-only windows need no entry).
list(APPEND VELT_WINDOW_SOURCES
  orders/material_issue.cpp
  orders/issue_warehouse.cpp
  orders/issue_actions.cpp
  orders/production_requests.cpp
  orders/reserve.cpp
  orders/current_production.cpp
  orders/request_actions.cpp
  orders/line_works.cpp
  orders/stock_actions.cpp
  orders/raw_stock.cpp
  orders/receipt_orders.cpp
  orders/receipt_lines.cpp
  orders/receipt_order_editor.cpp
  orders/receipt_line_editor.cpp
  orders/receipt_order_print.cpp
  orders/item_card.cpp
)
