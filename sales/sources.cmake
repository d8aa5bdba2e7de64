# Sources of the sales windows (headers-only windows need no entry).
list(APPEND VELT_WINDOW_SOURCES
  sales/sales_requests.cpp
  sales/sales_request_lines.cpp
  sales/sales_request_editor.cpp
  sales/sales_request_line_editor.cpp
  sales/shipping_actions.cpp
  sales/shipping_requests.cpp
  sales/shipping_request_editor.cpp
  sales/shipping_lines.cpp
  sales/shipping_request_print.cpp
  sales/shipping_products.cpp
  sales/quantity_dialog.cpp
)
