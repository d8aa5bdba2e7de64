# Sources of the shopfloor windows (headers-only windows need no entry).
list(APPEND VELT_WINDOW_SOURCES
  shopfloor/shift_journal.cpp
  shopfloor/shift_record.cpp
  shopfloor/shift_actions.cpp
  shopfloor/time_sheet.cpp
)
