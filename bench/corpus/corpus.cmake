# The corpus library, shared by the benchmarks and the test of a slice of the
# corpus (which builds without GM_BENCH); defined once, by whichever comes first.
if(TARGET gmtool_commands AND NOT TARGET corpus)
  find_package(Threads REQUIRED)
  add_library(corpus STATIC
    ${CMAKE_CURRENT_LIST_DIR}/corpus_problem.cpp ${CMAKE_CURRENT_LIST_DIR}/corpus_index.cpp
    ${CMAKE_CURRENT_LIST_DIR}/corpus_writer.cpp ${CMAKE_CURRENT_LIST_DIR}/corpus_run.cpp
    ${CMAKE_CURRENT_LIST_DIR}/corpus_pair_run.cpp)
  target_include_directories(corpus PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(corpus PUBLIC gmtool_commands problem deckinspection analysis recordfiles groundsim_core Threads::Threads)
  target_compile_definitions(corpus PUBLIC
    CORPUS_EL_CENTRO_AT2="${PROJECT_SOURCE_DIR}/tests/recordfiles/data/IELC180.AT2")
  gm_project_target(corpus)
endif()
