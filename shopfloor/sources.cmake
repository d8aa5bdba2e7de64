# Sources of the shopfloor part besides its windows (app/window_list.h names those).
list(APPEND VELT_WINDOW_SOURCES
  shopfloor/shift_actions.cpp
  shopfloor/time_sheet.cpp
  shopfloor/finished_goods_actions.cpp
)
