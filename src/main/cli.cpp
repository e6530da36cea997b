#include "main/cli.hpp"

#include <algorithm>
#include <sstream>
#include <string_view>

#include <CLI/CLI.hpp>

#include "syntax/utf8.hpp"

namespace drux {
namespace {

constexpr std::string_view kVersionText = "drux " DRUX_VERSION;
constexpr std::string_view kDiscoverGit = "git";

/// Help entries show each option's value name and whether it repeats, nothing more;
/// an entry without a description is not padded with blanks.
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_option(const CLI::Option* opt, bool is_positional) const override {
    return entry(make_option_name(opt, is_positional) + make_option_opts(opt), make_option_desc(opt));
  }
  std::string make_subcommand(const CLI::App* sub) const override {
    return entry(sub->get_display_name(true), sub->get_description());
  }
  std::string make_option_opts(const CLI::Option* opt) const override {
    std::string out;
    if (opt->get_type_size() != 0) {
      if (!opt->get_type_name().empty()) out += " " + opt->get_type_name();
      if (opt->get_expected_max() == CLI::detail::expected_max_vector_size) out += " ...";
    }
    return out;
  }

 private:
  std::string entry(const std::string& name, const std::string& description) const {
    if (description.empty()) return "  " + name + "\n";
    std::stringstream out;
    CLI::detail::format_help(out, name, description, get_column_width());
    return out.str();
  }
};

std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

/// Accepts exactly "git"; a rejection lists the possible values and suggests "git"
/// for a value that is close to it.
CLI::Validator discover_source_validator() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (value == kDiscoverGit) return {};
        std::string message = "invalid value '" + value + "'; possible values: git";
        if (!value.empty() && edit_distance(value, kDiscoverGit) <= 2)
          message += "\n\n  tip: a similar value exists: 'git'";
        return message;
      },
      "{git}");
}

std::string file_name(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.empty() ? std::string("drux") : name;
}

/// The name that help and usage lines give `app`: the program, then the subcommand.
std::string display_name(const CLI::App& app, const std::string& program) {
  return app.get_parent() == nullptr ? program : program + " " + app.get_name();
}

CliExit usage_error(const CLI::App& app, const std::string& program, const std::string& message) {
  HelpFormatter formatter;
  std::string err = "error: " + message + "\n\n";
  err += formatter.make_usage(&app, display_name(app, program));
  err += "\nFor more information, try '--help'.\n";
  return CliExit{2, "", err};
}

/// The help of `app` alone; `CLI::App::help` would show a selected subcommand's.
std::string help_of(const CLI::App& app, const std::string& program) {
  return app.get_formatter()->make_help(&app, display_name(app, program), CLI::AppFormatMode::Normal);
}

/// The subcommand being parsed, or the root when none was reached.
const CLI::App& selected_command(const CLI::App& root) {
  auto selected = root.get_subcommands();
  return selected.empty() ? root : *selected.front();
}

/// The parser would take "--check=true" (or "=false") as a value for a flag of
/// `command`; the flags take none.
std::optional<std::string> flag_given_a_value(const CLI::App& command, const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string_view arg = args[i];
    auto eq = arg.find('=');
    if (!arg.starts_with("--") || eq == std::string_view::npos) continue;
    std::string name(arg.substr(0, eq));
    const CLI::Option* option = command.get_option_no_throw(name);
    if (option != nullptr && option->get_expected_max() == 0)
      return "unexpected value '" + std::string(arg.substr(eq + 1)) + "' for '" + name + "': the flag takes no value";
  }
  return std::nullopt;
}

/// The parser takes an argument shaped like a negative number ("-5", or the "1" of
/// "-i1") as a FILE, takes the option after "--scan-only" as the list's first
/// value, and takes an empty value attached with "=" as no value at all, so that
/// the argument after it becomes the value. All are usage errors: a FILE that
/// begins with "-" goes after "--".
std::optional<std::string> misread_argument(const std::vector<std::string>& args) {
  for (std::size_t i = 2; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--scan-only=") return "a value is required for '--scan-only <FILE>...' but none was supplied";
    if (arg == "--discover=") return "a value is required for '--discover <SOURCE>' but none was supplied";
    if (arg.size() > 1 && arg[0] == '-' && arg[1] != '-' &&
        std::any_of(arg.begin() + 1, arg.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return "unexpected argument '" + std::string(arg) + "' found";
    if (arg == "--scan-only" && i + 1 < args.size() && args[i + 1].size() > 1 && args[i + 1][0] == '-')
      return "a value is required for '--scan-only <FILE>...' but none was supplied";
  }
  return std::nullopt;
}

CliCommand command_of(const CLI::App& selected, CliValues& values) {
  const std::string& name = selected.get_name();
  if (name == "parse") return std::move(values.parse);
  if (name == "format") {
    if (!values.discover.empty()) values.format.discover = DiscoverSource::git;
    return std::move(values.format);
  }
  return std::move(values.scan);
}

/// A request for help or for the version met on the command line.
struct Request {
  /// Its position among the process arguments.
  std::size_t index = 0;
  /// The flags of a short cluster before the request's letter, as "-i" of "-ih";
  /// they belong to the arguments before the request.
  std::string cluster_head;
  /// The command whose help is asked for; nullptr asks for the version.
  const CLI::App* help_command = nullptr;
};

/// The first request for help or version in `args`, read as the parser reads them:
/// -h/--help on every command, -V/--version on the root only, alone or inside a
/// cluster of short flags. The value after an option that takes one, and every
/// argument after "--", is no request.
std::optional<Request> first_request(const CLI::App& root, const std::vector<std::string>& args) {
  const CLI::App* command = &root;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") break;
    if (arg == "--help") return Request{i, "", command};
    if (arg == "--version" && command == &root) return Request{i, "", nullptr};
    if (arg.starts_with("--")) {
      // The parser takes the next argument as the value, whatever it looks like.
      const CLI::Option* option = command->get_option_no_throw(arg);
      if (option != nullptr && option->get_expected_min() > 0) ++i;
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      for (std::size_t p = 1; p < arg.size(); ++p) {
        std::string head = p > 1 ? arg.substr(0, p) : std::string();
        if (arg[p] == 'h') return Request{i, head, command};
        if (arg[p] == 'V' && command == &root) return Request{i, head, nullptr};
        // A letter that is no flag of the command makes the whole cluster a
        // usage error, met where it stands.
        const CLI::Option* option = command->get_option_no_throw(std::string("-") + arg[p]);
        if (option == nullptr || option->get_expected_max() != 0) break;
      }
      continue;
    }
    if (command == &root) {
      for (const CLI::App* sub : root.get_subcommands({}))
        if (sub->get_name() == arg) command = sub;
    }
  }
  return std::nullopt;
}

/// The arguments as the parser is to see them: in reverse order without the program
/// name (the order the parser takes them in), and with a "--" after each
/// "--scan-only=FILE", which ends that occurrence's values.
std::vector<std::string> parser_input(const std::vector<std::string>& args, bool format) {
  std::vector<std::string> input;
  for (std::size_t i = 1; i < args.size(); ++i) {
    input.push_back(args[i]);
    if (format && args[i].starts_with("--scan-only=") && args[i].size() > std::string_view("--scan-only=").size())
      input.emplace_back("--");
  }
  std::reverse(input.begin(), input.end());
  return input;
}

/// The early end that a parse error asks for, or nothing when `whole` is false and
/// the error is only something missing at the end (no subcommand yet), which the
/// arguments after a request would never have to supply.
std::optional<CliExit> exit_for(const CLI::Error& error, const CLI::App& app, const std::string& program, bool whole) {
  if (dynamic_cast<const CLI::CallForHelp*>(&error) != nullptr)
    return CliExit{0, help_of(selected_command(app), program), ""};
  if (dynamic_cast<const CLI::CallForVersion*>(&error) != nullptr)
    return CliExit{0, std::string(error.what()) + "\n", ""};
  const CLI::App& context = selected_command(app);
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr && &context == &app) {
    // A root without a subcommand: say what stood in the subcommand's place.
    std::vector<std::string> left = app.remaining();
    if (left.empty()) {
      if (!whole) return std::nullopt;
      return usage_error(app, program, error.what());
    }
    if (left.front().starts_with("-")) return usage_error(app, program, CLI::ExtrasError(left).what());
    return usage_error(app, program, "unrecognized subcommand '" + left.front() + "'");
  }
  return usage_error(context, program, error.what());
}

/// Parses `args` (the program name first) into `values`. Returns the early end of
/// a usage error, or of a help or version request that the parser answered itself;
/// nothing when the values are ready. With `whole` false, `args` are the arguments
/// before a request for help or version, and what they leave missing is no error.
std::optional<CliExit> parse_into(CLI::App& app, const std::string& program, const std::vector<std::string>& args,
                                  CliValues& values, bool whole) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (utf8::is_valid(args[i])) continue;
    // Name the subcommand in the usage line when the first argument is one.
    const CLI::App* context = &app;
    if (utf8::is_valid(args[1])) {
      for (const CLI::App* sub : app.get_subcommands({}))
        if (sub->get_name() == args[1]) context = sub;
    }
    return usage_error(*context, program, "invalid UTF-8 was detected in one or more arguments");
  }

  // After "--" every argument is a FILE. The parser would let "--" end a
  // --scan-only list and then read options again, and hand a "-h" after the FILE
  // of parse to the root as its help, so the FILEs after it are set aside here and
  // added after the parse.
  std::vector<std::string> head = args;
  std::vector<std::string> trailing_files;
  std::string subcommand = args.size() > 1 ? args[1] : std::string();
  if (subcommand == "format" || subcommand == "scan" || subcommand == "parse") {
    auto separator = std::find(args.begin() + 2, args.end(), "--");
    if (separator != args.end()) {
      head.assign(args.begin(), separator);
      trailing_files.assign(separator + 1, args.end());
    }
  }
  // The FILE of parse is counted here, after the parse: the parser would report
  // it missing before an unknown argument that stands ahead of it.
  CLI::Option* parse_file = app.get_subcommand("parse")->get_option("FILE");
  parse_file->required(false);
  try {
    app.parse(parser_input(head, subcommand == "format"));
  } catch (const CLI::Error& error) {
    parse_file->required(true);
    return exit_for(error, app, program, whole);
  }
  parse_file->required(true);

  const CLI::App& selected = selected_command(app);
  const std::string& name = selected.get_name();
  if (name != "help") {
    if (auto message = misread_argument(head)) return usage_error(selected, program, *message);
  }
  if (name == "format" || name == "scan") {
    if (auto message = flag_given_a_value(selected, head)) return usage_error(selected, program, *message);
    auto& files = name == "format" ? values.format.files : values.scan.files;
    files.insert(files.end(), trailing_files.begin(), trailing_files.end());
  }
  if (name == "parse") {
    std::vector<std::string> files;
    if (parse_file->count() > 0) files.push_back(values.parse.file);
    files.insert(files.end(), trailing_files.begin(), trailing_files.end());
    if (files.size() > 1)
      return usage_error(selected, program, CLI::ExtrasError({files.begin() + 1, files.end()}).what());
    if (files.empty() && whole) return usage_error(selected, program, CLI::RequiredError("FILE").what());
    if (!files.empty()) values.parse.file = files.front();
  }
  if (name == "help" && !values.help_topic.empty()) {
    bool known = false;
    for (const CLI::App* sub : app.get_subcommands({})) known = known || sub->get_name() == values.help_topic;
    if (!known) return usage_error(selected, program, "unrecognized subcommand '" + values.help_topic + "'");
  }
  return std::nullopt;
}

}  // namespace

std::unique_ptr<CLI::App> Cli::command(const std::string& program, CliValues& values) {
  using CLI::MultiOptionPolicy;
  auto app = std::make_unique<CLI::App>("", program);
  // Set before the subcommands are added, so that they inherit it.
  app->formatter(std::make_shared<HelpFormatter>());
  app->set_version_flag("-V,--version", std::string(kVersionText));
  app->require_subcommand(1);

  CLI::App* parse = app->add_subcommand("parse");
  parse->add_option("FILE", values.parse.file)->required()->type_name("");

  CLI::App* format = app->add_subcommand("format");
  format->add_option("FILE", values.format.files)->type_name("");
  format->add_option("--scan-only", values.format.scan_only)->type_name("FILE");
  CLI::Option* in_place =
      format->add_flag("-i,--in-place", values.format.in_place)->multi_option_policy(MultiOptionPolicy::Throw);
  CLI::Option* check = format->add_flag("--check", values.format.check)->multi_option_policy(MultiOptionPolicy::Throw);
  in_place->excludes(check);
  format->add_flag("--no-scan", values.format.no_scan)->multi_option_policy(MultiOptionPolicy::Throw);
  format
      ->add_option("--discover", values.discover,
                   "Auto-populate --scan-only from another source. `git` lists tracked CMake files in the "
                   "current repository (respecting .gitignore via `git ls-files`)")
      ->type_name("SOURCE")
      ->check(discover_source_validator())
      ->multi_option_policy(MultiOptionPolicy::Throw);

  CLI::App* scan = app->add_subcommand("scan");
  scan->add_option("FILE", values.scan.files)->type_name("");
  scan->add_flag("--write", values.scan.write, "Write discovered schemas to .druxrc instead of printing to stdout")
      ->multi_option_policy(MultiOptionPolicy::Throw);

  CLI::App* help = app->add_subcommand("help", "Print this message or the help of the given subcommand(s)");
  help->add_option("SUBCOMMAND", values.help_topic)->type_name("");
  return app;
}

Result<Cli, CliExit> parse_command_line(const std::vector<std::string>& args) {
  std::string program = args.empty() ? std::string("drux") : file_name(args[0]);
  CliValues values;
  std::unique_ptr<CLI::App> app = Cli::command(program, values);
  if (args.size() <= 1) return Unexpected(CliExit{2, "", help_of(*app, program)});

  // Help, version and usage errors: the first one met decides. A request is
  // answered once the arguments before it have passed the parse.
  if (auto request = first_request(*app, args)) {
    std::vector<std::string> before(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(request->index));
    if (!request->cluster_head.empty()) before.push_back(request->cluster_head);
    CliValues ignored;
    std::unique_ptr<CLI::App> prefix_app = Cli::command(program, ignored);
    if (auto exit = parse_into(*prefix_app, program, before, ignored, false); exit && exit->status != 0)
      return Unexpected(std::move(*exit));
    if (request->help_command == nullptr) return Unexpected(CliExit{0, std::string(kVersionText) + "\n", ""});
    return Unexpected(CliExit{0, help_of(*request->help_command, program), ""});
  }

  if (auto exit = parse_into(*app, program, args, values, true)) return Unexpected(std::move(*exit));
  const CLI::App& selected = selected_command(*app);
  if (selected.get_name() == "help") {
    if (values.help_topic.empty()) return Unexpected(CliExit{0, help_of(*app, program), ""});
    return Unexpected(CliExit{0, help_of(*app->get_subcommand(values.help_topic), program), ""});
  }
  return Cli{command_of(selected, values)};
}

}  // namespace drux
