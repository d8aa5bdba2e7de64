# Sources of the report windows.
list(APPEND VELT_WINDOW_SOURCES
  reports/report_choices.cpp
  reports/time_sheet_hours.cpp
  reports/shift_summary.cpp
)
