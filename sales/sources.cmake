# Sources of the sales part besides its windows (app/window_list.h names those).
list(APPEND VELT_WINDOW_SOURCES
  sales/shipping_actions.cpp
  sales/shipping_request_print.cpp
)
