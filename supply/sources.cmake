# Sources of the supply part besides its windows (app/window_list.h names those).
list(APPEND VELT_WINDOW_SOURCES
  supply/purchase_actions.cpp
  supply/purchase_request_print.cpp
)
