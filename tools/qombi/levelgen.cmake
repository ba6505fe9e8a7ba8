# The rescue levels' search and proof driver: runs the game on the three
# clocks for each candidate (search) or for the built pack (prove). Not part
# of the build's content: the search writes content/packs/qombi/rescue_levels.json,
# which the build expands.
add_library(qombi_levelgen_lib STATIC ${CMAKE_CURRENT_LIST_DIR}/levelgen_lib.cpp ${CMAKE_CURRENT_LIST_DIR}/levelgen_run.cpp)
target_compile_options(qombi_levelgen_lib PRIVATE ${PASTIME_WARNINGS})
target_include_directories(qombi_levelgen_lib PUBLIC ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(qombi_levelgen_lib PUBLIC nlohmann_json::nlohmann_json)

if(TARGET qombi_levelkit)
  add_executable(qombi_levelgen ${CMAKE_CURRENT_LIST_DIR}/levelgen.cpp)
  target_compile_options(qombi_levelgen PRIVATE ${PASTIME_WARNINGS})
  target_link_libraries(qombi_levelgen PRIVATE qombi_levelgen_lib qombi_levelkit_all)
  target_compile_definitions(qombi_levelgen PRIVATE
    LEVELGEN_PASTIME="$<TARGET_FILE:pastime>"
    LEVELGEN_PACKS_TOOL="$<TARGET_FILE:pastime_packs>"
    LEVELGEN_DESCRIPTION="${PROJECT_SOURCE_DIR}/content/packs/qombi/rescue_levels.json"
    LEVELGEN_PACKS="${PROJECT_SOURCE_DIR}/content/packs.json"
    LEVELGEN_GENERATED="${PASTIME_GENERATED_DIR}")
endif()
