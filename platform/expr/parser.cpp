// Recursive-descent parser of expressions; types are checked as the tree is built.

#include <string>

#include "platform/dbf/compare.h"
#include "platform/expr/expression.h"
#include "platform/expr/lexer.h"

namespace vok::expr::detail {

// Each parse_ method consumes the tokens of one precedence level and returns the index of the node
// it added to out_. Levels run from parse_or() down to parse_operand(), which calls back into
// parse_or() for parentheses and arguments. Alongside the tree, open_ collects the variables and
// groups seen at each depth of parentheses. An object serves one run(), which moves its result
// out.
class Parser {
 public:
  using Node = Expression::Node;
  using Kind = Expression::Kind;

  Parser(std::string_view text, const Schema& schema) : text_(text), schema_(schema), tokens_(tokenize(text)) {}

  // parse_or() stops at the first token it can't use, so anything but End after it is an error, as
  // with the second name in "a b".
  Expression run() {
    out_.text_ = std::string(text_);
    if (peek().kind == TokenKind::End) throw ParseError(0, "expresión vacía");
    // The bottom entry stands for the whole text. It must exist before parsing starts, since
    // variable() and group() write to open_.back().
    open_.push_back({});
    out_.root_ = parse_or();
    if (peek().kind != TokenKind::End) throw ParseError(peek().position, "no se esperaba " + describe(peek()));
    Open& whole = open_.back();
    // The whole expression is recorded after the parenthesised groups, so it is the last entry of
    // groups_. Its false flag tells it from a group with real parentheses.
    out_.groups_.push_back({0, text_.size(), false, node(out_.root_).type, std::move(whole.inner), std::move(whole.variables),
                            conjoined_groups(out_.root_)});
    out_.group_bodies_.push_back(out_.root_);
    return std::move(out_);
  }

 private:
  // The bottom entry of open_ counts too: the 100th nested "(" finds 100 entries and passes, the
  // 101st finds 101 and is refused.
  static constexpr size_t kMaxDepth = 100;

  // A group whose closing parenthesis is still to come.
  struct Open {
    // Indexes into out_.groups_ of the groups directly inside this one; deeper ones belong to
    // their own parent.
    std::vector<size_t> inner;
    std::vector<Expression::VariableUse> variables;
  };

  // The groups that the .AND. chain at the top of `body` joins, left to right.
  std::vector<size_t> conjoined_groups(uint32_t body) {
    std::vector<size_t> groups;
    std::vector<uint32_t> pending = {body};  // right operands wait while the left ones are taken
    while (!pending.empty()) {
      // For "(a) .AND. (b) .AND. c" the tree is And(And(G0, G1), c). The right operand is pushed
      // first so that the left is popped first, which gives 0, 1. Groups under .OR., .NOT. or
      // another group are not entered.
      const Node n = node(pending.back());
      pending.pop_back();
      if (n.kind == Kind::And) {
        pending.push_back(n.b);
        pending.push_back(n.a);
      } else if (n.kind == Kind::Group) {
        groups.push_back(n.index);
      }
    }
    return groups;
  }

  // tokens_ does not change after construction, so a reference from peek() or take() stays valid
  // while parsing goes on. Taking End leads to a throw in the callers, so next_ is not read beyond
  // it.
  const Token& peek() const { return tokens_[next_]; }
  const Token& take() { return tokens_[next_++]; }
  // The reference dies when add() makes nodes_ grow; keep the index across an add(), not the
  // reference.
  Node& node(uint32_t i) { return out_.nodes_[i]; }

  // Operands are added before the node that uses them, so a child's index is lower than its
  // parent's.
  uint32_t add(const Node& n) {
    out_.nodes_.push_back(n);
    return static_cast<uint32_t>(out_.nodes_.size() - 1);
  }

  // The end of a text token stops before its closing quote, hence the extra character: position 0
  // and end 3 quote four characters.
  std::string describe(const Token& t) const {
    if (t.kind == TokenKind::End) return "el final de la expresión";
    std::string quoted(1, '\'');
    quoted.append(text_.substr(t.position, t.end - t.position + (t.kind == TokenKind::Text ? 1 : 0)));
    quoted.push_back('\'');
    return quoted;
  }

  void require_logical(uint32_t operand, size_t position, std::string_view op) {
    if (node(operand).type != Type::Logical)
      throw ParseError(position, std::string(op) + " necesita valores lógicos, no " + std::string(type_name(node(operand).type)));
  }

  // A left-to-right chain of `op` (.AND. or .OR.) over logical operands parsed by `operand`.
  template <class Operand>
  uint32_t parse_chain(TokenKind op, Kind kind, std::string_view name, Operand operand) {
    // The loop makes the chain lean left: "a .OR. b .OR. c" becomes Or(Or(a, b), c). Types are
    // checked once the right operand is parsed, so a syntax error there is reported before a wrong
    // type on the left.
    uint32_t left = operand();
    while (peek().kind == op) {
      const size_t at = take().position;
      const uint32_t right = operand();
      require_logical(left, at, name);
      require_logical(right, at, name);
      left = add({kind, Type::Logical, {}, {}, left, right});
    }
    return left;
  }

  // .AND. binds tighter because it is parsed as the operand of .OR.: "a .OR. b .AND. c" gives
  // Or(a, And(b, c)).
  uint32_t parse_or() { return parse_chain(TokenKind::Or, Kind::Or, ".OR.", [this] { return parse_and(); }); }
  uint32_t parse_and() { return parse_chain(TokenKind::And, Kind::And, ".AND.", [this] { return parse_not(); }); }

  // The operand is a whole comparison, so ".NOT. a = b" negates "a = b". Recursion accepts
  // repeated .NOT.
  uint32_t parse_not() {
    if (peek().kind != TokenKind::Not) return parse_comparison();
    const size_t at = take().position;
    const uint32_t operand = parse_not();
    require_logical(operand, at, ".NOT.");
    return add({Kind::Not, Type::Logical, {}, {}, operand});
  }

  // Takes at most one operator. In "a = b = c" the second "=" is left to the caller, which refuses
  // it as an unexpected token.
  uint32_t parse_comparison() {
    const uint32_t left = parse_operand();
    const Token& op = peek();
    using C = Expression::Compare;
    C compare = C::Equal;
    switch (op.kind) {
      case TokenKind::Equal: compare = C::Equal; break;
      case TokenKind::NotEqual: compare = C::NotEqual; break;
      case TokenKind::Less: compare = C::Less; break;
      case TokenKind::LessEqual: compare = C::LessEqual; break;
      case TokenKind::Greater: compare = C::Greater; break;
      case TokenKind::GreaterEqual: compare = C::GreaterEqual; break;
      case TokenKind::Contains: return parse_contains(left);
      default: return left;
    }
    take();
    const uint32_t right = parse_operand();
    const Type lt = node(left).type;
    const Type rt = node(right).type;
    // Nothing is converted between types, so both sides must agree before the node is built.
    if (lt != rt)
      throw ParseError(op.position, "no se puede comparar " + std::string(type_name(lt)) + " con " + std::string(type_name(rt)));
    if (lt == Type::Logical && compare != C::Equal && compare != C::NotEqual)
      throw ParseError(op.position, "los valores lógicos solo se comparan por igualdad");
    Node n{Kind::Compare, Type::Logical, compare, lt, left, right};
    // The special kinds need a bare variable on the left and a literal on the right. "5 < x" and
    // "(x) > 5" stay Compare, the latter because its left node is a Group. The type check above
    // has already matched the variable to the literal.
    if (node(left).kind == Kind::Variable && node(right).kind == Kind::Number) n.kind = Kind::CompareVariableNumber;
    if (node(left).kind == Kind::Variable && node(right).kind == Kind::Text) n.kind = Kind::CompareVariableText;
    return add(n);
  }

  uint32_t parse_contains(uint32_t left) {
    const size_t at = take().position;
    const uint32_t right = parse_operand();
    if (node(left).type != Type::Text || node(right).type != Type::Text)
      throw ParseError(at, "$ necesita dos textos");
    return add({Kind::Contains, Type::Logical, {}, {}, left, right});
  }

  uint32_t parse_operand() {
    const Token& t = take();
    Node n;
    switch (t.kind) {
      case TokenKind::Text:
        n.kind = Kind::Text;
        n.type = Type::Text;
        // The literal is kept as an offset and length in the text, not as a copy. run() stores the
        // same text in out_.text_, so the offsets fit there too.
        n.index = static_cast<uint32_t>(t.begin);
        n.length = static_cast<uint32_t>(t.end - t.begin);
        // The length that remains after trim_right(), kept beside the full length.
        n.trimmed = static_cast<uint32_t>(dbf::trim_right(text_.substr(t.begin, n.length)).size());
        return add(n);
      case TokenKind::Number:
        n.kind = Kind::Number;
        n.type = Type::Number;
        n.number = t.number;
        return add(n);
      case TokenKind::True:
      case TokenKind::False:
        n.kind = Kind::Logical;
        n.type = Type::Logical;
        n.logical = t.kind == TokenKind::True;
        return add(n);
      // Without text functions a name before "(" is parsed as a variable, and the "(" is then
      // refused as unexpected. With them it is a call, even if a variable has that name.
      case TokenKind::Name: return peek().kind == TokenKind::Open && schema_.offers_text_functions() ? call(t) : variable(t);
      case TokenKind::Open: return group(t);
      default: throw ParseError(t.position, "se esperaba un valor y se encontró " + describe(t));
    }
  }

  // The size of `arguments` is the most a call may pass; `optional_last` lowers the least by one.
  struct FunctionSignature {
    std::string_view name;
    Expression::Function function;
    Type result;
    std::vector<Type> arguments;  // the last may be left out where `optional_last`
    bool optional_last = false;
    bool any_argument = false;  // EMPTY: one argument of any type
  };

  // Matches in any case and returns null for an unknown name. The Logical listed for EMPTY only
  // makes its argument count one, as `any_argument` skips the type check.
  static const FunctionSignature* function_signature(std::string_view name) {
    using F = Expression::Function;
    static const FunctionSignature kFunctions[] = {
        {"LEFT", F::Left, Type::Text, {Type::Text, Type::Number}},
        {"SUBSTR", F::Substr, Type::Text, {Type::Text, Type::Number, Type::Number}, true},
        {"ALLTRIM", F::Alltrim, Type::Text, {Type::Text}},
        {"EMPTY", F::Empty, Type::Logical, {Type::Logical}, false, true},
    };
    for (const FunctionSignature& f : kFunctions)
      if (same_name(f.name, name)) return &f;
    return nullptr;
  }

  // Expects "(" as the next token, which parse_operand() has checked.
  uint32_t call(const Token& t) {
    const std::string name(text_.substr(t.begin, t.end - t.begin));
    const FunctionSignature* signature = function_signature(name);
    if (!signature) throw ParseError(t.position, "no hay una función '" + name + "' aquí");
    take();  // (
    std::vector<uint32_t> args;
    if (peek().kind != TokenKind::Close) {
      for (;;) {
        // Saved before parsing so that an error points at the start of the argument.
        const size_t at = peek().position;
        args.push_back(parse_or());
        const size_t k = args.size() - 1;
        // This test must come before arguments[k] is read below.
        if (k >= signature->arguments.size())
          throw ParseError(at, name + " admite a lo sumo " + std::to_string(signature->arguments.size()) + " argumentos");
        if (!signature->any_argument && node(args[k]).type != signature->arguments[k])
          throw ParseError(at, name + " necesita aquí " + std::string(type_name(signature->arguments[k])) + ", no " +
                                   std::string(type_name(node(args[k]).type)));
        if (peek().kind != TokenKind::Comma) break;
        take();
      }
    }
    const Token& close = take();
    if (close.kind != TokenKind::Close) throw ParseError(close.position, "se esperaba ')' después de los argumentos de " + name);
    // SUBSTR lists three arguments with the last optional, so two are enough; LEFT needs both of
    // its two.
    const size_t fewest = signature->arguments.size() - (signature->optional_last ? 1 : 0);
    if (args.size() < fewest) throw ParseError(t.position, name + " necesita " + std::to_string(fewest) + " argumentos");
    Node n;
    n.kind = Kind::Call;
    n.type = signature->result;
    n.function = signature->function;
    // The count tells a missing argument from a real one, since the 0 stored for a missing
    // argument is also a valid node index.
    n.length = static_cast<uint32_t>(args.size());
    n.a = args.size() > 0 ? args[0] : 0;
    n.b = args.size() > 1 ? args[1] : 0;
    n.index = args.size() > 2 ? args[2] : 0;
    return add(n);
  }

  uint32_t variable(const Token& t) {
    const std::string_view name = text_.substr(t.begin, t.end - t.begin);
    const auto index = schema_.find(name);
    if (!index) throw ParseError(t.position, "nombre desconocido '" + std::string(name) + "'");
    // Every mention is recorded with its place, repeated ones included, under the innermost open
    // parenthesis.
    open_.back().variables.push_back({*index, t.position});
    Node n;
    n.kind = Kind::Variable;
    n.type = schema_[*index].type;
    n.index = static_cast<uint32_t>(*index);
    return add(n);
  }

  uint32_t group(const Token& open) {
    if (open_.size() > kMaxDepth) throw ParseError(open.position, "demasiados paréntesis anidados");
    open_.push_back({});
    const uint32_t body = parse_or();
    const Token& close = take();
    // At the end of the text the error points at the unmatched "("; otherwise it points at the
    // token found instead of ")".
    if (close.kind != TokenKind::Close)
      throw ParseError(close.kind == TokenKind::End ? open.position : close.position,
                       close.kind == TokenKind::End ? "'(' sin su ')'" : "se esperaba ')' y se encontró " + describe(close));
    Open done = std::move(open_.back());
    open_.pop_back();
    // Numbered when it closes, so inner groups come first: in "((a))" the inner one is 0 and the
    // outer one 1.
    const size_t index = out_.groups_.size();
    out_.groups_.push_back({open.position, close.position + 1, true, node(body).type, std::move(done.inner),
                            std::move(done.variables), conjoined_groups(body)});
    // Pushed in step with groups_, so one index serves both.
    out_.group_bodies_.push_back(body);
    // The pop above has made the enclosing group the last entry again.
    open_.back().inner.push_back(index);
    Node n;
    n.kind = Kind::Group;
    n.type = node(body).type;
    n.a = body;
    n.index = static_cast<uint32_t>(index);
    return add(n);
  }

  std::string_view text_;
  const Schema& schema_;
  std::vector<Token> tokens_;
  size_t next_ = 0;
  std::vector<Open> open_;
  Expression out_;
};

}  // namespace vok::expr::detail

namespace vok::expr {

Expression Expression::parse(std::string_view text, const Schema& schema) { return detail::Parser(text, schema).run(); }

}  // namespace vok::expr
