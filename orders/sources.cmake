# Sources of the orders part besides its windows (app/window_list.h names those).
list(APPEND VELT_WINDOW_SOURCES
  orders/issue_actions.cpp
  orders/request_actions.cpp
  orders/line_works.cpp
  orders/stock_actions.cpp
  orders/receipt_order_print.cpp
)
