# Sources of the app part besides its windows (app/window_list.h names those).
list(APPEND VELT_WINDOW_SOURCES
  app/forms.cpp
  app/style_file.cpp
  app/program.cpp
)
