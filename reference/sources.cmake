# Sources of the reference part besides its windows (app/window_list.h names those).
list(APPEND VELT_WINDOW_SOURCES
  reference/login_actions.cpp
  reference/row_uses.cpp
)
