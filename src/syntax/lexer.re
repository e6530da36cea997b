// Placeholder lexer source; replaced by the real token rules.
namespace drux {
int lexer_placeholder(const char* YYCURSOR) {
  /*!re2c
    re2c:yyfill:enable = 0;
    re2c:define:YYCTYPE = "unsigned char";
    "a" { return 1; }
    * { return 0; }
  */
}
}  // namespace drux
