/*
 * Builds the table of hand-written command schemas that `builtin_schemas` lays over the generated
 * table, where each entry replaces the generated entry of the same name whole. Every schema is
 * made by a `schema` call given designated initializers for only the fields it sets. Keyword
 * lists, typed lists, modes and subparsers nest further `schema` or `positional_only` results
 * inside an entry. Commands with many modes or sections get a helper function defined above the
 * table, and `hand_written_schemas` calls each helper once per entry that uses it. Every call
 * builds its values afresh, so no two entries share a schema object.
 */
#include "builtin_schemas/hand_written_schemas.hpp"

#include "builtin_schemas/schema_entry.hpp"

// Every entry names only the fields it sets and leaves the rest at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace drux {

// The schema of one artifact kind of `install(TARGETS ...)`, used for all nine kind words in
// `install_schema`. Only LIBRARY passes `namelink` as true. For example, true yields the options
// OPTIONAL, EXCLUDE_FROM_ALL, NAMELINK_ONLY and NAMELINK_SKIP, and the one-value keywords
// DESTINATION, COMPONENT, RENAME and NAMELINK_COMPONENT. False stops after the first two options
// and the first three one-value keywords.
FunctionSchema install_target_kind_schema(bool namelink) {
  // Held in a named local rather than returned at once, so the namelink words can be added to the
  // finished base below.
  FunctionSchema kind = schema({
      .options = {"OPTIONAL", "EXCLUDE_FROM_ALL"},
      .one_value_keywords = {"DESTINATION", "COMPONENT", "RENAME"},
      .multi_value_keywords = {"PERMISSIONS", "CONFIGURATIONS"},
  });
  // The namelink words are appended after the base words, so the two schemas agree on the order of
  // every word they share.
  if (namelink) {
    // NAMELINK_ONLY and NAMELINK_SKIP take no value, so they join the options.
    kind.options.push_back("NAMELINK_ONLY");
    kind.options.push_back("NAMELINK_SKIP");
    // NAMELINK_COMPONENT takes one value, unlike the two namelink options above it.
    kind.one_value_keywords.push_back("NAMELINK_COMPONENT");
  }
  // Each call builds and returns its own schema, so changing one kind's entry in `install_schema`
  // never touches another kind.
  return kind;
}

namespace {

// A PATTERN or REGEX clause of `install(DIRECTORY ...)`: the two take the same words.
FunctionSchema match_clause_schema() {
  // The function is called once for PATTERN and once for REGEX, so each subparser holds its own
  // copy of the same words. The positional count comes first and is followed by EXCLUDE and a
  // PERMISSIONS list.
  return schema({
      .positional = positional(1, 1),
      .options = {"EXCLUDE"},
      .multi_value_keywords = {"PERMISSIONS"},
  });
}

// The sections of `install`: artifact kinds of TARGETS, PATTERN/REGEX clauses of
// DIRECTORY, FILE_SET and EXPORT.
FunctionSchema install_schema() {
  // The top level names the section words TARGETS, FILES, PROGRAMS and DIRECTORY as list keywords.
  // Only FILES, PROGRAMS and DIRECTORY are typed as path lists, and the TARGETS list is left
  // untyped. The words that open a nested clause are subparsers: the nine artifact kinds, PATTERN
  // and REGEX, FILE_SET and EXPORT. Within them only LIBRARY gets the namelink words.
  // NAMELINK_ONLY and NAMELINK_SKIP are also top-level options here, so they are known words
  // outside a LIBRARY clause as well.
  return schema({
      .options = {"OPTIONAL", "NAMELINK_ONLY", "NAMELINK_SKIP", "EXCLUDE_FROM_ALL"},
      .one_value_keywords = {"DESTINATION", "RENAME", "COMPONENT", "TYPE"},
      .multi_value_keywords = {"TARGETS", "FILES", "PROGRAMS", "DIRECTORY", "CONFIGURATIONS", "PERMISSIONS",
                               "FILE_PERMISSIONS", "DIRECTORY_PERMISSIONS"},
      .list_keyword_types = {{"FILES", ListType::path()},
                             {"PROGRAMS", ListType::path()},
                             {"DIRECTORY", ListType::path()}},
      .subparsers =
          {
              {"PATTERN", match_clause_schema()},
              {"REGEX", match_clause_schema()},
              {"FILE_SET", schema({
                               .positional = positional(1, 1),
                               .one_value_keywords = {"COMPONENT", "DESTINATION"},
                               .multi_value_keywords = {"BASE_DIRS", "FILES"},
                               .list_keyword_types = {{"BASE_DIRS", ListType::path()}, {"FILES", ListType::path()}},
                           })},
              {"RUNTIME", install_target_kind_schema(false)},
              {"ARCHIVE", install_target_kind_schema(false)},
              {"FRAMEWORK", install_target_kind_schema(false)},
              {"BUNDLE", install_target_kind_schema(false)},
              {"OBJECTS", install_target_kind_schema(false)},
              {"PUBLIC_HEADER", install_target_kind_schema(false)},
              {"PRIVATE_HEADER", install_target_kind_schema(false)},
              {"RESOURCE", install_target_kind_schema(false)},
              {"LIBRARY", install_target_kind_schema(true)},
              {"EXPORT",
               schema({
                   .positional = positional(1, 1),
                   .options = {"EXCLUDE_FROM_ALL", "EXPORT_LINK_INTERFACE_LIBRARIES"},
                   .one_value_keywords = {"NAMESPACE", "FILE", "DESTINATION", "COMPONENT", "CXX_MODULES_DIRECTORY"},
                   .multi_value_keywords = {"PERMISSIONS", "CONFIGURATIONS"},
               })},
          },
  });
}

// The nine usage-requirement commands open a value list at each scope word.
SchemaEntry::Words scope_words() { return {"PUBLIC", "PRIVATE", "INTERFACE"}; }

// Pairs each of the three scope words with the path list type. Of the nine usage-requirement
// commands, only four pass this as `list_keyword_types`: target_include_directories,
// target_link_directories, target_precompile_headers and target_sources. The other five leave
// their scope lists untyped.
SchemaEntry::Pairs<ListType> scope_paths() {
  // A fresh list on every call, because each of the four entries that use it takes its own.
  return {{"PUBLIC", ListType::path()}, {"PRIVATE", ListType::path()}, {"INTERFACE", ListType::path()}};
}

// `find_file`, `find_library`, `find_path` and `find_program`; only the library and
// program searches take NAMES_PER_DIR, which comes first.
FunctionSchema find_item_schema(bool names_per_dir) {
  // The 13 options, 3 one-value keywords and 4 list keywords shared by all four searches. Every
  // search starts from this same base.
  FunctionSchema find = schema({
      .positional = positional(2, 0),
      .options = {"NO_CACHE", "REQUIRED", "OPTIONAL", "NO_DEFAULT_PATH", "NO_PACKAGE_ROOT_PATH", "NO_CMAKE_PATH",
                  "NO_CMAKE_ENVIRONMENT_PATH", "NO_SYSTEM_ENVIRONMENT_PATH", "NO_CMAKE_SYSTEM_PATH",
                  "NO_CMAKE_INSTALL_PREFIX", "CMAKE_FIND_ROOT_PATH_BOTH", "ONLY_CMAKE_FIND_ROOT_PATH",
                  "NO_CMAKE_FIND_ROOT_PATH"},
      .one_value_keywords = {"REGISTRY_VIEW", "VALIDATOR", "DOC"},
      .multi_value_keywords = {"NAMES", "HINTS", "PATHS", "PATH_SUFFIXES"},
  });
  // Inserted at the front rather than appended, so NAMES_PER_DIR comes first among the options.
  // With `names_per_dir` true, as for find_library and find_program, the list grows from 13 to 14
  // options and NAMES_PER_DIR is at index 0. With false, as for find_file and find_path, the base
  // list is returned unchanged.
  if (names_per_dir) find.options.insert(find.options.begin(), "NAMES_PER_DIR");
  // Returned by value, so the four table entries never share a list.
  return find;
}

// `file` has many forms that take no mode entry of their own, so their words sit together at the
// top level. Only CONFIGURE, GLOB and GLOB_RECURSE have their own schema under `modes`.
FunctionSchema file_schema() {
  // `no_break_first_argument` is set, as for every command here whose first word selects a form.
  // OUTPUT, INPUT and DESTINATION are path lists at the top level.
  return schema({
      .no_break_first_argument = true,
      .options = {"GENERATE", "MAKE_DIRECTORY", "COPYONLY", "ESCAPE_QUOTES", "@ONLY", "REMOVE", "REMOVE_RECURSE",
                  "COPY", "INSTALL", "DOWNLOAD", "UPLOAD", "READ", "WRITE", "APPEND"},
      .one_value_keywords = {"OUTPUT", "INPUT", "CONTENT", "DESTINATION", "RENAME", "TYPE", "RESULT_VARIABLE", "STATUS",
                             "LOG", "TIMEOUT"},
      .multi_value_keywords = {"PERMISSIONS", "FILES_MATCHING"},
      .list_keyword_types = {{"OUTPUT", ListType::path()},
                             {"INPUT", ListType::path()},
                             {"DESTINATION", ListType::path()}},
      .modes =
          {
              {"CONFIGURE", schema({
                                .options = {"COPYONLY", "ESCAPE_QUOTES", "@ONLY"},
                                .one_value_keywords = {"OUTPUT", "INPUT", "CONTENT", "NEWLINE_STYLE"},
                                .list_keyword_types = {{"OUTPUT", ListType::path()}, {"INPUT", ListType::path()}},
                            })},
              {"GLOB", schema({
                           .positional = positional(1, 1),
                           .options = {"CONFIGURE_DEPENDS"},
                           .one_value_keywords = {"LIST_DIRECTORIES", "RELATIVE"},
                       })},
              {"GLOB_RECURSE", schema({
                                   .positional = positional(1, 1),
                                   .options = {"CONFIGURE_DEPENDS", "FOLLOW_SYMLINKS"},
                                   .one_value_keywords = {"LIST_DIRECTORIES", "RELATIVE"},
                               })},
          },
  });
}

// Each `cmake_path` subcommand that takes its own words is a mode. The top level lists every
// option and one-value keyword that appears across the forms without a mode entry.
FunctionSchema cmake_path_schema() {
  // SET, APPEND and APPEND_STRING are single-line entries because each sets only a positional
  // count and one option. GET alone takes `positional(1, 2)`, and the other modes take
  // `positional(1, 1)`.
  return schema({
      .no_break_first_argument = true,
      .options = {"NORMALIZE", "HAS_ROOT_NAME", "HAS_ROOT_DIRECTORY", "HAS_ROOT_PATH", "HAS_FILENAME", "HAS_EXTENSION",
                  "HAS_STEM", "HAS_RELATIVE_PART", "HAS_PARENT_PATH", "IS_ABSOLUTE", "IS_RELATIVE"},
      .one_value_keywords = {"BASE_DIRECTORY", "OUTPUT_VARIABLE", "FILENAME", "EXTENSION", "STEM", "RELATIVE_PART",
                             "PARENT_PATH", "ROOT_NAME", "ROOT_DIRECTORY", "ROOT_PATH"},
      .modes =
          {
              {"SET", schema({.positional = positional(1, 1), .options = {"NORMALIZE"}})},
              {"APPEND", schema({.positional = positional(1, 1), .options = {"OUTPUT_VARIABLE"}})},
              {"APPEND_STRING", schema({.positional = positional(1, 1), .options = {"OUTPUT_VARIABLE"}})},
              {"GET", schema({.positional = positional(1, 2), .one_value_keywords = {"OUTPUT_VARIABLE"}})},
              {"CONVERT", schema({
                              .positional = positional(1, 1),
                              .options = {"NORMALIZE"},
                              .one_value_keywords = {"OUTPUT_VARIABLE"},
                          })},
              {"ABSOLUTE_PATH", schema({
                                    .positional = positional(1, 1),
                                    .options = {"NORMALIZE"},
                                    .one_value_keywords = {"BASE_DIRECTORY", "OUTPUT_VARIABLE"},
                                })},
              {"RELATIVE_PATH", schema({
                                    .positional = positional(1, 1),
                                    .one_value_keywords = {"BASE_DIRECTORY", "OUTPUT_VARIABLE"},
                                })},
          },
  });
}

// `cmake_language` has no top-level keywords: every word it knows belongs to one of its six modes.
FunctionSchema cmake_language_schema() {
  // CALL and GET_MESSAGE_LOG_LEVEL are positional-only with one word, and
  // GET_EXPERIMENTAL_FEATURE_ENABLED is positional-only with two. DEFER is the only mode with a
  // typed list, DIRECTORY as paths. EVAL takes just a CODE list.
  return schema({
      .no_break_first_argument = true,
      .modes =
          {
              {"CALL", positional_only(1, 1)},
              {"EVAL", schema({.multi_value_keywords = {"CODE"}})},
              {"DEFER", schema({
                            .one_value_keywords = {"ID", "ID_VAR", "GET_CALL_IDS"},
                            .multi_value_keywords = {"DIRECTORY", "CALL", "GET_CALL", "CANCEL_CALL"},
                            .list_keyword_types = {{"DIRECTORY", ListType::path()}},
                        })},
              {"GET_MESSAGE_LOG_LEVEL", positional_only(1, 1)},
              {"SET_DEPENDENCY_PROVIDER", schema({
                                              .positional = positional(1, 1),
                                              .multi_value_keywords = {"SUPPORTED_METHODS"},
                                          })},
              {"GET_EXPERIMENTAL_FEATURE_ENABLED", positional_only(2, 2)},
          },
  });
}

// The `list` subcommands that need no schema of their own are plain options at the top level, and
// OUTPUT_VARIABLE is its one-value keyword. Only APPEND, PREPEND and TRANSFORM are modes.
FunctionSchema list_schema() {
  // TRANSFORM holds APPEND, PREPEND and REPLACE again as subparsers. Inside a TRANSFORM they open
  // a nested clause of one or two positional words, while at the top level APPEND and PREPEND
  // select a mode.
  return schema({
      .no_break_first_argument = true,
      .options = {"LENGTH", "GET", "JOIN", "SUBLIST", "FIND", "FILTER", "INSERT", "POP_BACK", "POP_FRONT",
                  "REMOVE_ITEM", "REMOVE_AT", "REMOVE_DUPLICATES", "SORT", "REVERSE", "COMPARE", "CASE"},
      .one_value_keywords = {"OUTPUT_VARIABLE"},
      .modes =
          {
              {"APPEND", positional_only(1, 1)},
              {"PREPEND", positional_only(1, 1)},
              {"TRANSFORM", schema({
                                .positional = positional(1, 1),
                                .options = {"TOLOWER", "TOUPPER", "STRIP", "GENEX_STRIP"},
                                .one_value_keywords = {"OUTPUT_VARIABLE", "REGEX"},
                                .multi_value_keywords = {"AT", "FOR"},
                                .subparsers =
                                    {
                                        {"APPEND", positional_only(1, 1)},
                                        {"PREPEND", positional_only(1, 1)},
                                        {"REPLACE", positional_only(2, 2)},
                                    },
                            })},
          },
  });
}

// The `string` modes are grouped by their positional counts. Modes with one word, such as CONCAT,
// APPEND and UUID, come first, followed by those with two, such as JOIN, the case and hash words,
// and HEX, then FIND and REPLACE with three, and SUBSTRING and COMPARE with four.
FunctionSchema string_schema() {
  // ASCII and RANDOM are top-level options, and LENGTH is both a one-value keyword here and a mode
  // of two positional words below.
  return schema({
      .no_break_first_argument = true,
      .options = {"ASCII", "RANDOM"},
      .one_value_keywords = {"OUTPUT_VARIABLE", "LENGTH", "ALPHABET", "RANDOM_SEED"},
      .modes =
          {
              {"CONCAT", positional_only(1, 1)},
              {"APPEND", positional_only(1, 1)},
              {"PREPEND", positional_only(1, 1)},
              {"TIMESTAMP", positional_only(1, 1)},
              {"UUID", positional_only(1, 1)},
              {"JOIN", positional_only(2, 2)},
              {"TOLOWER", positional_only(2, 2)},
              {"TOUPPER", positional_only(2, 2)},
              {"LENGTH", positional_only(2, 2)},
              {"STRIP", positional_only(2, 2)},
              {"GENEX_STRIP", positional_only(2, 2)},
              {"HEX", positional_only(2, 2)},
              {"CONFIGURE", positional_only(2, 2)},
              {"MAKE_C_IDENTIFIER", positional_only(2, 2)},
              {"MD5", positional_only(2, 2)},
              {"SHA1", positional_only(2, 2)},
              {"SHA224", positional_only(2, 2)},
              {"SHA256", positional_only(2, 2)},
              {"SHA384", positional_only(2, 2)},
              {"SHA512", positional_only(2, 2)},
              {"SHA3_224", positional_only(2, 2)},
              {"SHA3_256", positional_only(2, 2)},
              {"SHA3_384", positional_only(2, 2)},
              {"SHA3_512", positional_only(2, 2)},
              {"FIND", positional_only(3, 3)},
              {"REPLACE", positional_only(3, 3)},
              {"SUBSTRING", positional_only(4, 4)},
              {"COMPARE", positional_only(4, 4)},
              {"REGEX", schema({
                            .subparsers =
                                {
                                    {"MATCH", positional_only(2, 2)},
                                    {"MATCHALL", positional_only(2, 2)},
                                    {"REPLACE", positional_only(3, 3)},
                                },
                        })},
          },
  });
}

// `message` takes up to `positional(0, 100)` words at the top level for a call with no mode word.
// Each of its 14 mode words takes `positional_only(0, 1)`.
FunctionSchema message_schema() {
  return schema({
      .positional = positional(0, 100),
      .modes =
          {
              {"FATAL_ERROR", positional_only(0, 1)},
              {"SEND_ERROR", positional_only(0, 1)},
              {"WARNING", positional_only(0, 1)},
              {"AUTHOR_WARNING", positional_only(0, 1)},
              {"DEPRECATION", positional_only(0, 1)},
              {"NOTICE", positional_only(0, 1)},
              {"STATUS", positional_only(0, 1)},
              {"VERBOSE", positional_only(0, 1)},
              {"DEBUG", positional_only(0, 1)},
              {"TRACE", positional_only(0, 1)},
              {"CHECK_START", positional_only(0, 1)},
              {"CHECK_PASS", positional_only(0, 1)},
              {"CHECK_FAIL", positional_only(0, 1)},
              {"CONFIGURE_LOG", positional_only(0, 1)},
          },
  });
}

}  // namespace

// One entry per command; the entries with modes or many sections are spelled out
// in the functions above.
SchemaMap hand_written_schemas() {
  // Returns the 55 entries that `builtin_schemas` lays over the generated table, each keyed by its
  // command name in lower case. An entry replaces the generated one only under the same key. The
  // condition commands if, elseif and while set just the condition list type. foreach opens a
  // compound IN keyword followed by ITEMS, LISTS or ZIP_LISTS. The four `set_*_properties`
  // commands type PROPERTIES as `n_per_line(2)` because property names and values come in pairs.
  // find_library and find_program are the two searches built with NAMES_PER_DIR.
  return {
      {"if", schema({.default_list_type = ListType::condition()})},
      {"elseif", schema({.default_list_type = ListType::condition()})},
      {"while", schema({.default_list_type = ListType::condition()})},
      {"project", schema({
                      .positional = positional(1, 1),
                      .one_value_keywords = {"VERSION", "DESCRIPTION", "HOMEPAGE_URL"},
                      .multi_value_keywords = {"LANGUAGES"},
                  })},
      {"cmake_minimum_required", schema({.options = {"FATAL_ERROR"}, .one_value_keywords = {"VERSION"}})},
      {"fetchcontent_declare",
       schema({
           .options = {"OVERRIDE_FIND_PACKAGE", "SYSTEM"},
           .one_value_keywords = {"GIT_REPOSITORY", "GIT_TAG", "GIT_SUBMODULES_RECURSE", "URL", "URL_MD5", "URL_HASH",
                                  "SOURCE_DIR", "BINARY_DIR", "DOWNLOAD_EXTRACT_TIMESTAMP"},
           .multi_value_keywords = {"GIT_SUBMODULES"},
       })},
      {"externalproject_add",
       schema({
           .one_value_keywords = {"GIT_REPOSITORY", "GIT_TAG", "SOURCE_DIR", "BINARY_DIR", "INSTALL_DIR", "PREFIX",
                                  "DOWNLOAD_DIR", "STAMP_DIR", "LOG_DIR", "TMP_DIR", "WORKING_DIRECTORY", "COMMENT",
                                  "CONFIGURE_COMMAND", "BUILD_COMMAND", "INSTALL_COMMAND", "TEST_COMMAND",
                                  "UPDATE_COMMAND", "CONFIGURE_HANDLED_BY_BUILD"},
           .multi_value_keywords = {"CMAKE_ARGS", "CMAKE_CACHE_ARGS", "DEPENDS", "STEP_TARGETS"},
       })},
      {"define_property",
       schema({
           .options = {"GLOBAL", "DIRECTORY", "TARGET", "SOURCE", "TEST", "VARIABLE", "CACHED_VARIABLE", "INHERITED"},
           .one_value_keywords = {"PROPERTY", "BRIEF_DOCS", "FULL_DOCS"},
       })},
      {"add_custom_target", schema({
                                .positional = positional(1, 1),
                                .no_break_first_argument = true,
                                .options = {"ALL", "VERBATIM", "USES_TERMINAL", "COMMAND_EXPAND_LISTS"},
                                .one_value_keywords = {"COMMENT", "WORKING_DIRECTORY", "JOB_POOL", "JOB_SERVER_AWARE"},
                                .multi_value_keywords = {"COMMAND", "DEPENDS", "SOURCES", "BYPRODUCTS"},
                                .list_keyword_types = {{"COMMAND", ListType::command_argv()},
                                                       {"DEPENDS", ListType::path()},
                                                       {"SOURCES", ListType::path()},
                                                       {"BYPRODUCTS", ListType::path()}},
                            })},
      {"add_custom_command",
       schema({
           .options = {"PRE_BUILD", "PRE_LINK", "POST_BUILD", "VERBATIM", "USES_TERMINAL", "COMMAND_EXPAND_LISTS",
                       "APPEND"},
           .one_value_keywords = {"TARGET", "WORKING_DIRECTORY", "COMMENT", "MAIN_DEPENDENCY", "DEPFILE"},
           .multi_value_keywords = {"OUTPUT", "COMMAND", "DEPENDS", "BYPRODUCTS", "IMPLICIT_DEPENDS"},
           .list_keyword_types = {{"OUTPUT", ListType::path()},
                                  {"COMMAND", ListType::command_argv()},
                                  {"BYPRODUCTS", ListType::path()}},
       })},
      {"foreach",
       schema({
           .no_break_first_argument = true,
           .compound_list_keywords = {{"IN", {{"ITEMS"}, {"LISTS"}, {"ZIP_LISTS"}}, ListType::n_per_line(1)}},
       })},
      {"set_property",
       schema({
           .no_break_first_argument = true,
           .options = {"APPEND", "APPEND_STRING"},
           .one_value_keywords = {"CACHE", "GLOBAL", "DIRECTORY", "TARGET", "SOURCE", "INSTALL", "TEST", "VARIABLE"},
           .multi_value_keywords = {"PROPERTY"},
       })},
      {"get_property", schema({
                           .options = {"SET", "DEFINED", "BRIEF_DOCS", "FULL_DOCS"},
                           .one_value_keywords = {"GLOBAL", "DIRECTORY", "TARGET", "SOURCE", "INSTALL", "TEST",
                                                  "VARIABLE", "CACHE", "PROPERTY"},
                       })},
      {"target_include_directories", schema({
                                         .positional = positional(1, 1),
                                         .simple_keywords = scope_words(),
                                         .options = {"SYSTEM", "BEFORE", "AFTER"},
                                         .multi_value_keywords = scope_words(),
                                         .list_keyword_types = scope_paths(),
                                     })},
      {"target_compile_options", schema({
                                     .positional = positional(1, 1),
                                     .simple_keywords = scope_words(),
                                     .options = {"BEFORE"},
                                     .multi_value_keywords = scope_words(),
                                 })},
      {"target_compile_definitions", schema({
                                         .positional = positional(1, 1),
                                         .simple_keywords = scope_words(),
                                         .multi_value_keywords = scope_words(),
                                     })},
      {"target_compile_features", schema({
                                      .positional = positional(1, 1),
                                      .simple_keywords = scope_words(),
                                      .multi_value_keywords = scope_words(),
                                  })},
      {"target_link_options", schema({
                                  .positional = positional(1, 1),
                                  .simple_keywords = scope_words(),
                                  .options = {"BEFORE"},
                                  .multi_value_keywords = scope_words(),
                              })},
      {"target_link_directories", schema({
                                      .positional = positional(1, 1),
                                      .simple_keywords = scope_words(),
                                      .options = {"BEFORE"},
                                      .multi_value_keywords = scope_words(),
                                      .list_keyword_types = scope_paths(),
                                  })},
      {"target_precompile_headers", schema({
                                        .positional = positional(1, 1),
                                        .simple_keywords = scope_words(),
                                        .one_value_keywords = {"REUSE_FROM"},
                                        .multi_value_keywords = scope_words(),
                                        .list_keyword_types = scope_paths(),
                                    })},
      {"target_sources", schema({
                             .positional = positional(1, 1),
                             .simple_keywords = scope_words(),
                             .multi_value_keywords = scope_words(),
                             .list_keyword_types = scope_paths(),
                             .subparsers = {{"FILE_SET", schema({
                                                             .positional = positional(1, 1),
                                                             .one_value_keywords = {"TYPE", "COMPONENT"},
                                                             .multi_value_keywords = {"BASE_DIRS", "FILES"},
                                                             .list_keyword_types = {{"BASE_DIRS", ListType::path()},
                                                                                    {"FILES", ListType::path()}},
                                                         })}},
                         })},
      {"add_library",
       schema({
           .options = {"STATIC", "SHARED", "MODULE", "OBJECT", "INTERFACE", "IMPORTED", "ALIAS", "EXCLUDE_FROM_ALL"},
       })},
      {"add_executable", schema({.options = {"WIN32", "MACOSX_BUNDLE", "EXCLUDE_FROM_ALL", "IMPORTED", "ALIAS"}})},
      {"install", install_schema()},
      {"set_target_properties", schema({
                                    .positional = positional(1, 0),
                                    .no_break_first_argument = true,
                                    .multi_value_keywords = {"PROPERTIES"},
                                    .list_keyword_types = {{"PROPERTIES", ListType::n_per_line(2)}},
                                })},
      {"set_source_files_properties", schema({
                                          .positional = positional(1, 0),
                                          .one_value_keywords = {"DIRECTORY", "TARGET_DIRECTORY"},
                                          .multi_value_keywords = {"PROPERTIES"},
                                          .list_keyword_types = {{"PROPERTIES", ListType::n_per_line(2)}},
                                      })},
      {"set_directory_properties", schema({
                                       .multi_value_keywords = {"PROPERTIES"},
                                       .list_keyword_types = {{"PROPERTIES", ListType::n_per_line(2)}},
                                   })},
      {"set_tests_properties", schema({
                                   .positional = positional(1, 0),
                                   .one_value_keywords = {"DIRECTORY"},
                                   .multi_value_keywords = {"PROPERTIES"},
                                   .list_keyword_types = {{"PROPERTIES", ListType::n_per_line(2)}},
                               })},
      {"add_test", schema({
                       .options = {"COMMAND_EXPAND_LISTS", "VERBATIM"},
                       .one_value_keywords = {"NAME", "WORKING_DIRECTORY"},
                       .multi_value_keywords = {"COMMAND", "CONFIGURATIONS"},
                       .list_keyword_types = {{"COMMAND", ListType::command_argv()}},
                   })},
      {"execute_process",
       schema({
           .options = {"INPUT_QUIET", "OUTPUT_QUIET", "ERROR_QUIET", "OUTPUT_STRIP_TRAILING_WHITESPACE",
                       "ERROR_STRIP_TRAILING_WHITESPACE", "ECHO_OUTPUT_VARIABLE", "ECHO_ERROR_VARIABLE"},
           .one_value_keywords = {"WORKING_DIRECTORY", "TIMEOUT", "RESULT_VARIABLE", "RESULTS_VARIABLE",
                                  "OUTPUT_VARIABLE", "ERROR_VARIABLE", "INPUT_FILE", "OUTPUT_FILE", "ERROR_FILE",
                                  "COMMAND_ECHO", "COMMAND_ERROR_IS_FATAL"},
           .multi_value_keywords = {"COMMAND"},
           .list_keyword_types = {{"COMMAND", ListType::command_argv()}},
       })},
      {"find_package", schema({
                           .positional = positional(1, 2),
                           .options = {"REQUIRED", "QUIET", "NO_POLICY_SCOPE", "EXACT", "MODULE", "CONFIG"},
                           .one_value_keywords = {"VERSION"},
                           .multi_value_keywords = {"COMPONENTS", "OPTIONAL_COMPONENTS", "HINTS", "PATHS"},
                       })},
      {"target_link_libraries", schema({
                                    .positional = positional(1, 1),
                                    .multi_value_keywords = scope_words(),
                                })},
      {"find_package_handle_standard_args",
       schema({
           .positional = positional(1, 1),
           .options = {"HANDLE_COMPONENTS", "HANDLE_VERSION_RANGE", "CONFIG_MODE", "NAME_MISMATCHED"},
           .one_value_keywords = {"FOUND_VAR", "VERSION_VAR", "FAIL_MESSAGE", "REASON_FAILURE_MESSAGE"},
           .multi_value_keywords = {"REQUIRED_VARS"},
           .list_keyword_types = {{"REQUIRED_VARS", ListType::path()}},
       })},
      {"option", schema({.positional = positional(1, 1), .no_break_first_argument = true})},
      {"cmake_dependent_option", schema({.positional = positional(1, 1), .no_break_first_argument = true})},
      {"set", schema({
                  .positional = positional(1, 1),
                  .no_break_first_argument = true,
                  .subparsers = {{"CACHE", positional_only(2, 2)}},
              })},
      {"file", file_schema()},
      {"export", schema({
                     .options = {"APPEND", "EXPORT_LINK_INTERFACE_LIBRARIES"},
                     .one_value_keywords = {"NAMESPACE", "FILE", "ANDROID_MK"},
                     .multi_value_keywords = {"TARGETS"},
                     .list_keyword_types = {{"FILE", ListType::path()}},
                 })},
      {"cmake_path", cmake_path_schema()},
      {"cmake_language", cmake_language_schema()},
      {"list", list_schema()},
      {"string", string_schema()},
      {"message", message_schema()},
      {"cmake_parse_arguments", schema({
                                    .positional = positional(4, 100),
                                    .modes = {{"PARSE_ARGV", positional_only(3, 3)}},
                                })},
      {"vcpkg_check_linkage", schema({.options = {"ONLY_STATIC_LIBRARY", "ONLY_DYNAMIC_LIBRARY"}})},
      {"vcpkg_cmake_config_fixup", schema({
                                       .options = {"DO_NOT_DELETE_PARENT_CONFIG_PATH", "NO_PREFIX_CORRECTION"},
                                       .one_value_keywords = {"PACKAGE_NAME", "CONFIG_PATH", "TOOLS_PATH"},
                                   })},
      {"vcpkg_cmake_configure",
       schema({
           .options = {"DISABLE_PARALLEL_CONFIGURE", "NO_CHARSET_FLAG", "WINDOWS_USE_MSBUILD"},
           .one_value_keywords = {"SOURCE_PATH", "LOGFILE_BASE", "GENERATOR"},
           .multi_value_keywords = {"OPTIONS", "OPTIONS_DEBUG", "OPTIONS_RELEASE", "MAYBE_UNUSED_VARIABLES"},
       })},
      {"vcpkg_cmake_install", schema({.options = {"DISABLE_PARALLEL", "ADD_BIN_TO_PATH"}})},
      {"vcpkg_from_github", schema({
                                .one_value_keywords = {"OUT_SOURCE_PATH", "REPO", "REF", "SHA512", "HEAD_REF",
                                                       "FILE_DISAMBIGUATOR", "AUTHORIZATION_TOKEN"},
                                .multi_value_keywords = {"PATCHES"},
                            })},
      {"vcpkg_install_copyright", schema({.one_value_keywords = {"COMMENT"}, .multi_value_keywords = {"FILE_LIST"}})},
      {"cmake_instrumentation", schema({
                                    .one_value_keywords = {"API_VERSION", "DATA_VERSION"},
                                    .multi_value_keywords = {"HOOKS", "OPTIONS", "CALLBACK", "CUSTOM_CONTENT"},
                                    .list_keyword_types = {{"CALLBACK", ListType::command_argv()}},
                                })},
      {"find_file", find_item_schema(false)},
      {"find_library", find_item_schema(true)},
      {"find_path", find_item_schema(false)},
      {"find_program", find_item_schema(true)},
  };
}

}  // namespace drux
