install(TARGETS drux RUNTIME # the command-line tool
  DESTINATION ${CMAKE_INSTALL_BINDIR})
target_link_libraries(drux
  # third-party
  PRIVATE fmt::fmt
  # our own
  PUBLIC drux_core)
add_custom_command(OUTPUT schema.inc
  COMMAND generate-schemas  # the generator from tools/
    --input ${CMAKE_CURRENT_SOURCE_DIR}/schemas.toml
    --output schema.inc
  DEPENDS schemas.toml)
