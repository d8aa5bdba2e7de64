# Sources of the reports part besides its windows (app/window_list.h names those).
list(APPEND VELT_WINDOW_SOURCES
  reports/report_choices.cpp
)
