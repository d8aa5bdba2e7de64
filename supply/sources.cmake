# Sources of the supply windows (headers-only windows need no entry).
list(APPEND VELT_WINDOW_SOURCES
  supply/purchase_actions.cpp
  supply/purchase_requests.cpp
  supply/purchase_request_editor.cpp
  supply/purchase_lines.cpp
  supply/purchase_request_print.cpp
  supply/purchase_line_editor.cpp
  supply/price_dialog.cpp
  supply/purchase_line_chooser.cpp
  supply/demand.cpp
)
