#include "platform/xml/XslPattern.h"

#include "platform/xml/XmlDom.h"
#include "platform/xml/XmlParser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cwctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace xml::detail {

// ---- syntax tree -----------------------------------------------------------------------------

namespace {

enum class Axis { Child, Attribute, Self, Parent };
enum class Test { Name, AnyName, PrefixAny, Text, AnyNode, Comment, Pi };
enum class Op { Eq, Ne, Lt, Le, Gt, Ge, IEq, INe };

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Step {
    Axis axis = Axis::Child;
    bool descendant = false; // preceded by "//"
    Test test = Test::AnyNode;
    std::string prefix, local, full;
    std::vector<ExprPtr> preds;
    bool positional = false;
};

struct PathExpr {
    ExprPtr filter; // a parenthesised expression the steps start from, or null
    std::vector<ExprPtr> filterPreds;
    bool absolute = false;
    std::vector<Step> steps;
};

struct Expr {
    enum Kind { Or, And, Not, Cmp, Literal, Number, Path, Func, Union } kind;
    Op op = Op::Eq;
    std::vector<ExprPtr> args;
    std::string text;
    double num = 0;
    std::unique_ptr<PathExpr> path;
    int height = 1; // of the tree below, which evaluation walks recursively
    explicit Expr(Kind k) : kind(k) {}
};

} // namespace

class CQuery {
public:
    ExprPtr root;
    bool xpath = false;
};

namespace {

// ---- tokens ----------------------------------------------------------------------------------

struct Token {
    enum Kind {
        End,
        Slash,
        DSlash,
        Dot,
        DDot,
        At,
        Star,
        LBracket,
        RBracket,
        LParen,
        RParen,
        Pipe,
        Comma,
        Cmp,
        Literal,
        Number,
        Name,
        Word
    } kind = End;
    std::string text; // names (UTF-8), literals, $word$ operators
    Op op = Op::Eq;
    double num = 0;
    size_t pos = 0;
};

struct SyntaxError {
    std::wstring message;
};

class CLexer {
public:
    explicit CLexer(std::wstring_view s) : m_s(s) {}

    std::vector<Token> Run() {
        std::vector<Token> out;
        while (true) {
            Token t = Next();
            out.push_back(t);
            if (t.kind == Token::End)
                return out;
        }
    }

private:
    static bool NameStart(wchar_t c) { return c == L'_' || std::iswalpha(c) || c >= 0x80; }
    static bool NameChar(wchar_t c) { return NameStart(c) || std::iswdigit(c) || c == L'-' || c == L'.'; }

    [[noreturn]] void Error(const std::wstring& m) { throw SyntaxError{m}; }

    Token Next() {
        while (m_i < m_s.size() && std::iswspace(m_s[m_i]))
            ++m_i;
        Token t;
        t.pos = m_i;
        if (m_i >= m_s.size())
            return t;
        wchar_t c = m_s[m_i];
        auto two = [&](wchar_t d) { return m_i + 1 < m_s.size() && m_s[m_i + 1] == d; };
        switch (c) {
        case L'/':
            t.kind = two(L'/') ? Token::DSlash : Token::Slash;
            m_i += t.kind == Token::DSlash ? 2 : 1;
            return t;
        case L'.':
            if (two(L'.')) {
                t.kind = Token::DDot;
                m_i += 2;
                return t;
            }
            if (m_i + 1 < m_s.size() && std::iswdigit(m_s[m_i + 1]))
                return NumberToken(t);
            t.kind = Token::Dot;
            ++m_i;
            return t;
        case L'@':
            t.kind = Token::At;
            ++m_i;
            return t;
        case L'*':
            t.kind = Token::Star;
            ++m_i;
            return t;
        case L'[':
            t.kind = Token::LBracket;
            ++m_i;
            return t;
        case L']':
            t.kind = Token::RBracket;
            ++m_i;
            return t;
        case L'(':
            t.kind = Token::LParen;
            ++m_i;
            return t;
        case L')':
            t.kind = Token::RParen;
            ++m_i;
            return t;
        case L'|':
            t.kind = Token::Pipe;
            ++m_i;
            return t;
        case L',':
            t.kind = Token::Comma;
            ++m_i;
            return t;
        case L'=':
            t.kind = Token::Cmp;
            t.op = Op::Eq;
            ++m_i;
            return t;
        case L'!':
            if (!two(L'='))
                Error(L"Unexpected character '!' at position " + std::to_wstring(m_i) + L".");
            t.kind = Token::Cmp;
            t.op = Op::Ne;
            m_i += 2;
            return t;
        case L'<':
        case L'>':
            t.kind = Token::Cmp;
            t.op = c == L'<' ? (two(L'=') ? Op::Le : Op::Lt) : (two(L'=') ? Op::Ge : Op::Gt);
            m_i += two(L'=') ? 2 : 1;
            return t;
        case L'\'':
        case L'"': {
            size_t e = m_s.find(c, m_i + 1);
            if (e == std::wstring_view::npos)
                Error(L"Unterminated string literal at position " + std::to_wstring(m_i) + L".");
            t.kind = Token::Literal;
            AppendUtf8(t.text, m_s.substr(m_i + 1, e - m_i - 1));
            m_i = e + 1;
            return t;
        }
        case L'$': {
            size_t e = m_s.find(L'$', m_i + 1);
            if (e == std::wstring_view::npos)
                Error(L"Unterminated operator at position " + std::to_wstring(m_i) + L".");
            t.kind = Token::Word;
            AppendUtf8(t.text, m_s.substr(m_i + 1, e - m_i - 1));
            m_i = e + 1;
            return t;
        }
        default:
            break;
        }
        if (std::iswdigit(c))
            return NumberToken(t);
        if (NameStart(c)) {
            size_t s = m_i;
            while (m_i < m_s.size() && NameChar(m_s[m_i]))
                ++m_i;
            // A QName ("p:name") or "p:*"; "::" (axes) is not part of a name.
            if (m_i + 1 < m_s.size() && m_s[m_i] == L':' && m_s[m_i + 1] != L':') {
                if (m_s[m_i + 1] == L'*') {
                    m_i += 2;
                } else if (NameStart(m_s[m_i + 1])) {
                    ++m_i;
                    while (m_i < m_s.size() && NameChar(m_s[m_i]))
                        ++m_i;
                }
            }
            t.kind = Token::Name;
            AppendUtf8(t.text, m_s.substr(s, m_i - s));
            return t;
        }
        Error(std::wstring(L"Unexpected character '") + c + L"' at position " + std::to_wstring(m_i) + L".");
    }

    Token NumberToken(Token t) {
        size_t s = m_i;
        while (m_i < m_s.size() && (std::iswdigit(m_s[m_i]) || m_s[m_i] == L'.'))
            ++m_i;
        std::string n;
        AppendUtf8(n, m_s.substr(s, m_i - s));
        t.kind = Token::Number;
        t.num = std::strtod(n.c_str(), nullptr);
        return t;
    }

    std::wstring_view m_s;
    size_t m_i = 0;
};

// ---- parser ------------------------------------------------------------------------------------

// A predicate whose value is a number selects by position.
bool IsNumeric(const Expr& e) {
    return e.kind == Expr::Number ||
           (e.kind == Expr::Func && (e.text == "position" || e.text == "last" || e.text == "index" ||
                                     e.text == "count" || e.text == "number" || e.text == "string-length"));
}

class CParser {
public:
    CParser(std::vector<Token> tokens, std::wstring_view text) : m_t(std::move(tokens)), m_text(text) {}

    ExprPtr Query() {
        ExprPtr e = UnionExpr();
        if (Peek().kind != Token::End)
            Error(L"Unexpected token");
        if (!IsNodeSet(*e))
            throw SyntaxError{L"The expression does not select nodes: '" + std::wstring(m_text) + L"'."};
        return e;
    }

private:
    const Token& Peek(size_t k = 0) const { return m_t[std::min(m_i + k, m_t.size() - 1)]; }
    Token Take() { return m_t[std::min(m_i++, m_t.size() - 1)]; }
    bool Accept(Token::Kind k) {
        if (Peek().kind != k)
            return false;
        ++m_i;
        return true;
    }
    [[noreturn]] void Error(const std::wstring& what) {
        const Token& t = Peek();
        std::wstring found =
            t.kind == Token::End ? L"end of text" : L"'" + std::wstring(m_text.substr(t.pos, 1)) + L"'";
        throw SyntaxError{what + L" at position " + std::to_wstring(t.pos) + L" (found " + found + L") in '" +
                          std::wstring(m_text) + L"'."};
    }
    void Expect(Token::Kind k, const wchar_t* what) {
        if (!Accept(k))
            Error(std::wstring(L"Expected ") + what);
    }

    static bool IsNodeSet(const Expr& e) { return e.kind == Expr::Path || e.kind == Expr::Union; }

    // Parsing and evaluation recurse: nesting and the height of the tree are bounded.
    [[noreturn]] void TooDeep() {
        throw SyntaxError{L"The query nests deeper than " + std::to_wstring(limits::kQueryDepth) +
                          L" levels: '" + std::wstring(m_text.substr(0, 64)) +
                          (m_text.size() > 64 ? L"...'." : L"'.")};
    }
    struct Nest {
        explicit Nest(CParser& p) : parser(p) {
            if (++parser.m_nesting > limits::kQueryDepth)
                parser.TooDeep();
        }
        ~Nest() { --parser.m_nesting; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
        CParser& parser;
    };
    ExprPtr Sealed(ExprPtr e) {
        int h = 0;
        for (const auto& a : e->args)
            h = std::max(h, a->height);
        if (e->path) {
            if (e->path->filter)
                h = std::max(h, e->path->filter->height);
            for (const auto& p : e->path->filterPreds)
                h = std::max(h, p->height);
            for (const Step& st : e->path->steps)
                for (const auto& p : st.preds)
                    h = std::max(h, p->height);
        }
        e->height = h + 1;
        if (e->height > limits::kQueryDepth)
            TooDeep();
        return e;
    }

    bool IsWord(const char* w) const {
        const Token& t = Peek();
        return (t.kind == Token::Name || t.kind == Token::Word) && t.text == w;
    }

    ExprPtr OrExpr() {
        Nest nest(*this);
        ExprPtr l = AndExpr();
        while (IsWord("or")) {
            ++m_i;
            auto e = std::make_unique<Expr>(Expr::Or);
            e->args.push_back(std::move(l));
            e->args.push_back(AndExpr());
            l = Sealed(std::move(e));
        }
        return l;
    }
    ExprPtr AndExpr() {
        ExprPtr l = UnaryExpr();
        while (IsWord("and")) {
            ++m_i;
            auto e = std::make_unique<Expr>(Expr::And);
            e->args.push_back(std::move(l));
            e->args.push_back(UnaryExpr());
            l = Sealed(std::move(e));
        }
        return l;
    }
    ExprPtr UnaryExpr() {
        if (Peek().kind == Token::Word && Peek().text == "not") {
            Nest nest(*this);
            ++m_i;
            auto e = std::make_unique<Expr>(Expr::Not);
            e->args.push_back(UnaryExpr());
            return Sealed(std::move(e));
        }
        return CompareExpr();
    }
    ExprPtr CompareExpr() {
        ExprPtr l = UnionExpr();
        while (true) {
            Op op;
            const Token& t = Peek();
            if (t.kind == Token::Cmp) {
                op = t.op;
            } else if (t.kind == Token::Word) {
                static const std::pair<const char*, Op> words[] = {
                    {"eq", Op::Eq}, {"ne", Op::Ne}, {"lt", Op::Lt},   {"le", Op::Le},
                    {"gt", Op::Gt}, {"ge", Op::Ge}, {"ieq", Op::IEq}, {"ine", Op::INe}};
                const auto* w = std::find_if(std::begin(words), std::end(words),
                                             [&](const auto& p) { return t.text == p.first; });
                if (w == std::end(words))
                    return l;
                op = w->second;
            } else {
                return l;
            }
            ++m_i;
            auto e = std::make_unique<Expr>(Expr::Cmp);
            e->op = op;
            e->args.push_back(std::move(l));
            e->args.push_back(UnionExpr());
            l = Sealed(std::move(e));
        }
    }
    ExprPtr UnionExpr() {
        ExprPtr l = PathOrPrimary();
        if (Peek().kind != Token::Pipe)
            return l;
        auto u = std::make_unique<Expr>(Expr::Union);
        if (!IsNodeSet(*l))
            Error(L"A union needs node sets");
        u->args.push_back(std::move(l));
        while (Accept(Token::Pipe)) {
            ExprPtr r = PathOrPrimary();
            if (!IsNodeSet(*r))
                Error(L"A union needs node sets");
            u->args.push_back(std::move(r));
        }
        return Sealed(std::move(u));
    }

    static bool IsNodeTypeName(const std::string& n) {
        return n == "text" || n == "node" || n == "comment" || n == "pi" || n == "processing-instruction";
    }

    ExprPtr PathOrPrimary() {
        const Token& t = Peek();
        switch (t.kind) {
        case Token::Literal: {
            auto e = std::make_unique<Expr>(Expr::Literal);
            e->text = Take().text;
            return e;
        }
        case Token::Number: {
            auto e = std::make_unique<Expr>(Expr::Number);
            e->num = Take().num;
            return e;
        }
        case Token::LParen: {
            ++m_i;
            ExprPtr inner = OrExpr();
            Expect(Token::RParen, L"')'");
            if (!IsNodeSet(*inner))
                return inner;
            auto path = std::make_unique<PathExpr>();
            path->filter = std::move(inner);
            while (Peek().kind == Token::LBracket)
                path->filterPreds.push_back(Predicate(nullptr));
            if (Peek().kind == Token::Slash || Peek().kind == Token::DSlash)
                RelativeSteps(*path, true);
            auto e = std::make_unique<Expr>(Expr::Path);
            e->path = std::move(path);
            return Sealed(std::move(e));
        }
        case Token::Name:
            if (Peek(1).kind == Token::LParen && !IsNodeTypeName(t.text))
                return Function();
            [[fallthrough]];
        default:
            return LocationPath();
        }
    }

    ExprPtr Function() {
        auto e = std::make_unique<Expr>(Expr::Func);
        e->text = Take().text;
        static const char* known[] = {"not",    "position", "last",        "index",           "end",
                                      "count",  "contains", "starts-with", "string",          "string-length",
                                      "number", "concat",   "name",        "normalize-space", "local-name",
                                      "true",   "false",    "boolean",     "nodeName",        "value"};
        if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return e->text == k; })) {
            --m_i;
            Error(L"Unknown function '" + WideFromUtf8(e->text) + L"'");
        }
        Expect(Token::LParen, L"'('");
        if (!Accept(Token::RParen)) {
            do
                e->args.push_back(OrExpr());
            while (Accept(Token::Comma));
            Expect(Token::RParen, L"')'");
        }
        return Sealed(std::move(e));
    }

    ExprPtr LocationPath() {
        auto path = std::make_unique<PathExpr>();
        const Token& t = Peek();
        if (t.kind == Token::Slash || t.kind == Token::DSlash) {
            path->absolute = true;
            bool dslash = t.kind == Token::DSlash;
            ++m_i;
            if (dslash || StartsStep()) {
                path->steps.push_back(StepExpr(dslash));
                RelativeSteps(*path, false);
            }
        } else if (StartsStep()) {
            path->steps.push_back(StepExpr(false));
            RelativeSteps(*path, false);
        } else {
            Error(L"Expected a location step");
        }
        auto e = std::make_unique<Expr>(Expr::Path);
        e->path = std::move(path);
        return Sealed(std::move(e));
    }

    bool StartsStep() const {
        switch (Peek().kind) {
        case Token::Dot:
        case Token::DDot:
        case Token::At:
        case Token::Star:
        case Token::Name:
            return true;
        default:
            return false;
        }
    }

    void RelativeSteps(PathExpr& path, bool requireSeparator) {
        (void)requireSeparator;
        while (Peek().kind == Token::Slash || Peek().kind == Token::DSlash) {
            bool dslash = Take().kind == Token::DSlash;
            path.steps.push_back(StepExpr(dslash));
        }
    }

    void NameTest(Step& s) {
        Token t = Take();
        if (t.kind == Token::Star) {
            s.test = Test::AnyName;
            return;
        }
        if (t.kind != Token::Name) {
            --m_i;
            Error(L"Expected a name");
        }
        size_t colon = t.text.find(':');
        if (colon != std::string::npos) {
            s.prefix = t.text.substr(0, colon);
            s.local = t.text.substr(colon + 1);
            s.test = s.local == "*" ? Test::PrefixAny : Test::Name;
        } else {
            s.local = t.text;
            s.test = Test::Name;
        }
        s.full = t.text;
    }

    Step StepExpr(bool descendant) {
        Step s;
        s.descendant = descendant;
        const Token& t = Peek();
        if (t.kind == Token::Dot) {
            ++m_i;
            s.axis = Axis::Self;
        } else if (t.kind == Token::DDot) {
            ++m_i;
            s.axis = Axis::Parent;
        } else if (t.kind == Token::At) {
            ++m_i;
            s.axis = Axis::Attribute;
            NameTest(s);
        } else if (t.kind == Token::Name && Peek(1).kind == Token::LParen && IsNodeTypeName(t.text)) {
            std::string n = Take().text;
            ++m_i;
            Expect(Token::RParen, L"')'");
            s.test = n == "text"      ? Test::Text
                     : n == "node"    ? Test::AnyNode
                     : n == "comment" ? Test::Comment
                                      : Test::Pi;
        } else if (t.kind == Token::Name || t.kind == Token::Star) {
            NameTest(s);
        } else {
            Error(L"Expected a location step");
        }
        while (Peek().kind == Token::LBracket)
            s.preds.push_back(Predicate(&s.positional));
        return s;
    }

    static bool UsesPosition(const Expr& e, bool top) {
        if (top && e.kind == Expr::Number)
            return true;
        if (e.kind == Expr::Func && (e.text == "position" || e.text == "last" || e.text == "index" ||
                                     e.text == "end" || (top && e.text == "count")))
            return true;
        if (e.kind == Expr::Path)
            return false;
        for (const auto& a : e.args)
            if (UsesPosition(*a, false))
                return true;
        return false;
    }

    ExprPtr Predicate(bool* positional) {
        Expect(Token::LBracket, L"'['");
        ExprPtr e = OrExpr();
        Expect(Token::RBracket, L"']'");
        if (positional && (UsesPosition(*e, true) || IsNumeric(*e)))
            *positional = true;
        return e;
    }

    std::vector<Token> m_t;
    std::wstring_view m_text;
    size_t m_i = 0;
    int m_nesting = 0;
};

// ---- evaluation ------------------------------------------------------------------------------

struct Value {
    enum Kind { Nodes, String, Number, Bool } kind = Bool;
    std::vector<NodeRef> nodes;
    std::string str;
    double num = 0;
    bool b = false;
};

struct Focus {
    NodeRef node;
    size_t pos = 1; // 1-based
    size_t size = 1;
};

class CEvaluator {
public:
    CEvaluator(const CXmlStore& store, const NamespaceBindings& ns, bool xpath)
        : m_store(store), m_ns(ns), m_xpath(xpath) {}

    // A node set in document order without duplicates.
    void Select(const Expr& e, const NodeRef& ctx, std::vector<NodeRef>& out, bool firstOnly) {
        bool ordered = NodeSet(e, ctx, out, firstOnly);
        if (!ordered)
            SortDocumentOrder(out);
        if (firstOnly && out.size() > 1)
            out.resize(1);
    }

private:
    // ---- node sets ----
    bool NodeSet(const Expr& e, const NodeRef& ctx, std::vector<NodeRef>& out, bool firstOnly) {
        if (e.kind == Expr::Union) {
            for (const auto& a : e.args) {
                std::vector<NodeRef> part;
                if (!NodeSet(*a, ctx, part, false))
                    SortDocumentOrder(part);
                out.insert(out.end(), part.begin(), part.end());
            }
            return e.args.size() <= 1;
        }
        return Path(*e.path, ctx, out, firstOnly);
    }

    // Returns whether out is in document order without duplicates.
    bool Path(const PathExpr& p, const NodeRef& ctx, std::vector<NodeRef>& out, bool firstOnly) {
        std::vector<NodeRef> cur;
        bool ordered = true, antichain = true;
        if (p.filter) {
            if (!NodeSet(*p.filter, ctx, cur, false))
                SortDocumentOrder(cur);
            for (const auto& pred : p.filterPreds)
                Filter(*pred, cur);
            antichain = cur.size() <= 1;
        } else if (p.absolute) {
            cur.push_back(NodeRef{m_store.doc.root(), {}});
        } else {
            cur.push_back(ctx);
        }
        std::vector<NodeRef> next;
        for (size_t i = 0; i < p.steps.size(); ++i) {
            const Step& s = p.steps[i];
            bool last = i + 1 == p.steps.size();
            bool early = last && firstOnly && ordered && (antichain || cur.size() == 1) && !s.positional &&
                         s.axis != Axis::Parent;
            next.clear();
            for (const NodeRef& c : cur) {
                StepFrom(s, c, next, early);
                if (early && !next.empty())
                    break;
            }
            bool single = cur.size() <= 1;
            switch (s.axis) {
            case Axis::Self:
                if (s.descendant) {
                    ordered = ordered && (antichain || single);
                    antichain = false;
                }
                break;
            case Axis::Parent:
                // The parents of all descendants nest (the document holds the rest).
                ordered = single;
                antichain = single && !s.descendant;
                break;
            case Axis::Attribute:
            case Axis::Child:
                if (s.descendant) {
                    // A positional step after "//" answers parent by parent, not in document order.
                    ordered = ordered && (antichain || single) && !(s.positional && s.axis == Axis::Child);
                    antichain = false;
                } else {
                    ordered = ordered && (antichain || single);
                    antichain = antichain || single;
                }
                break;
            }
            std::swap(cur, next);
            if (!ordered) {
                SortDocumentOrder(cur);
                ordered = true;
                antichain = cur.size() <= 1;
            }
            if (cur.empty())
                break;
        }
        out.insert(out.end(), cur.begin(), cur.end());
        return ordered;
    }

    bool Skip(pugi::xml_node n) const { return m_store.IsLimbo(n); }

    void StepFrom(const Step& s, const NodeRef& c, std::vector<NodeRef>& out, bool early) {
        if (!s.descendant) {
            Axis1(s, c, out, early);
            return;
        }
        if (s.positional || s.axis == Axis::Self || s.axis == Axis::Parent) {
            // descendant-or-self::node() then the step from each of them
            std::vector<NodeRef> all;
            DescendantOrSelf(c, all);
            for (const NodeRef& d : all) {
                Axis1(s, d, out, false);
                if (early && !out.empty())
                    return;
            }
            if (s.axis == Axis::Parent)
                SortDocumentOrder(out);
            return;
        }
        // Fast path: descendants (attributes of the context and of its descendants) that pass.
        if (c.attr)
            return;
        size_t start = out.size();
        pugi::xml_node root = c.node;
        const auto& index = m_store.Index();
        size_t begin = 0, end = 0;
        if (root == m_store.doc.root()) {
            begin = 1;
            end = index.size();
        } else {
            for (size_t i = 1; i < index.size(); ++i)
                if (index[i].node == root) {
                    begin = i + 1;
                    end = index[i].end;
                    break;
                }
        }
        if (begin) {
            if (s.axis == Axis::Attribute) {
                auto visit = [&](pugi::xml_node n) {
                    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
                        NodeRef r{n, a};
                        if (MatchAttribute(s, r) && Passes(s, r))
                            out.push_back(r);
                    }
                };
                if (root.type() == pugi::node_element)
                    visit(root);
                for (size_t i = begin; i < end && !(early && out.size() > start); ++i)
                    if (index[i].type == pugi::node_element || index[i].type == pugi::node_declaration)
                        visit(index[i].node);
                return;
            }
            for (size_t i = begin; i < end; ++i) {
                const auto& e = index[i];
                if (MatchIndexed(s, e) && Passes(s, NodeRef{e.node, {}})) {
                    out.push_back(NodeRef{e.node, {}});
                    if (early)
                        break;
                }
            }
            return;
        }
        if (s.axis == Axis::Attribute) {
            auto visit = [&](pugi::xml_node n) {
                if (n.type() != pugi::node_element && n.type() != pugi::node_declaration)
                    return;
                for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
                    NodeRef r{n, a};
                    if (MatchAttribute(s, r) && Passes(s, r))
                        out.push_back(r);
                }
            };
            visit(root);
            for (pugi::xml_node n = Next(root.first_child(), root, true); n; n = Next(n, root, false)) {
                if (early && out.size() > start)
                    break;
                visit(n);
            }
            return;
        } else {
            for (pugi::xml_node n = Next(root.first_child(), root, true); n; n = Next(n, root, false)) {
                if (MatchNode(s, n) && Passes(s, NodeRef{n, {}})) {
                    out.push_back(NodeRef{n, {}});
                    if (early)
                        break;
                }
            }
            return;
        }
        ApplyPredicates(s, out, start);
    }

    // Non-positional predicates hold for a node whatever its position.
    bool Passes(const Step& s, const NodeRef& r) {
        for (const auto& p : s.preds)
            if (!Truth(*p, Focus{r, 1, 1}))
                return false;
        return true;
    }

    // Pre-order successor of n within root (skipping limbo); first=true returns n itself if usable.
    pugi::xml_node Next(pugi::xml_node n, pugi::xml_node root, bool first) const {
        if (first) {
            while (n && Skip(n))
                n = n.next_sibling();
            return n;
        }
        if (pugi::xml_node c = n.first_child())
            return c;
        while (n && n != root) {
            for (pugi::xml_node s = n.next_sibling(); s; s = s.next_sibling())
                if (!Skip(s))
                    return s;
            n = n.parent();
        }
        return {};
    }

    void DescendantOrSelf(const NodeRef& c, std::vector<NodeRef>& out) {
        out.push_back(c);
        if (c.attr)
            return;
        for (pugi::xml_node n = Next(c.node.first_child(), c.node, true); n; n = Next(n, c.node, false))
            out.push_back(NodeRef{n, {}});
    }

    void Axis1(const Step& s, const NodeRef& c, std::vector<NodeRef>& out, bool early) {
        size_t start = out.size();
        switch (s.axis) {
        case Axis::Self:
            if (c.attr ? (s.test == Test::AnyNode || MatchAttribute(s, c)) : MatchNode(s, c.node))
                out.push_back(c);
            break;
        case Axis::Parent: {
            NodeRef p = ParentOf(c);
            if (p && (p.node.type() == pugi::node_document ? s.test == Test::AnyNode : MatchNode(s, p.node)))
                out.push_back(p);
            break;
        }
        case Axis::Attribute:
            if (c.attr)
                break;
            for (pugi::xml_attribute a = c.node.first_attribute(); a; a = a.next_attribute()) {
                NodeRef r{c.node, a};
                if (MatchAttribute(s, r)) {
                    out.push_back(r);
                    if (early && s.preds.empty())
                        break;
                }
            }
            break;
        case Axis::Child:
            if (c.attr)
                break;
            for (pugi::xml_node n = c.node.first_child(); n; n = n.next_sibling()) {
                if (Skip(n) || !MatchNode(s, n))
                    continue;
                out.push_back(NodeRef{n, {}});
                if (early && s.preds.empty())
                    break;
            }
            break;
        }
        ApplyPredicates(s, out, start);
    }

    NodeRef ParentOf(const NodeRef& c) const {
        if (c.attr)
            return m_store.IsAttributeHolder(c.node) ? NodeRef() : NodeRef{c.node, {}};
        pugi::xml_node p = c.node.parent();
        if (!p || m_store.IsLimbo(p))
            return {};
        return NodeRef{p, {}};
    }

    void ApplyPredicates(const Step& s, std::vector<NodeRef>& out, size_t start) {
        if (s.preds.empty() || out.size() == start)
            return;
        std::vector<NodeRef> part(out.begin() + static_cast<ptrdiff_t>(start), out.end());
        out.resize(start);
        for (const auto& p : s.preds)
            Filter(*p, part);
        out.insert(out.end(), part.begin(), part.end());
    }

    void Filter(const Expr& pred, std::vector<NodeRef>& nodes) {
        std::vector<NodeRef> kept;
        const size_t n = nodes.size();
        const bool numeric = IsNumeric(pred);
        for (size_t i = 0; i < n; ++i) {
            Focus f{nodes[i], i + 1, n};
            bool keep;
            if (numeric) {
                Value v = Eval(pred, f);
                keep =
                    v.kind == Value::Number ? v.num == static_cast<double>(i + (m_xpath ? 1 : 0)) : ToBool(v);
            } else {
                keep = Truth(pred, f);
            }
            if (keep)
                kept.push_back(nodes[i]);
        }
        nodes.swap(kept);
    }

    // A one-step relative path on the child or attribute axis without predicates ("@a", "name").
    static const Step* SimpleStep(const Expr& e) {
        if (e.kind != Expr::Path || e.path->filter || e.path->absolute || e.path->steps.size() != 1)
            return nullptr;
        const Step& s = e.path->steps[0];
        if (s.descendant || !s.preds.empty() || (s.axis != Axis::Attribute && s.axis != Axis::Child))
            return nullptr;
        return &s;
    }

    // Calls f(string value) for each node that a simple step selects from n until f returns true.
    template <class F> bool AnyOf(const Step& s, const NodeRef& n, F&& f) {
        if (n.attr)
            return false;
        if (s.axis == Axis::Attribute) {
            for (pugi::xml_attribute a = n.node.first_attribute(); a; a = a.next_attribute())
                if (MatchAttribute(s, NodeRef{n.node, a}) && f(std::string_view(a.value())))
                    return true;
            return false;
        }
        for (pugi::xml_node c = n.node.first_child(); c; c = c.next_sibling())
            if (!Skip(c) && MatchNode(s, c) && f(std::string_view(StringOf(NodeRef{c, {}}))))
                return true;
        return false;
    }

    // Whether a simple step selects anything from n (without the string values AnyOf builds).
    bool Exists(const Step& s, const NodeRef& n) const {
        if (n.attr)
            return false;
        if (s.axis == Axis::Attribute) {
            for (pugi::xml_attribute a = n.node.first_attribute(); a; a = a.next_attribute())
                if (MatchAttribute(s, NodeRef{n.node, a}))
                    return true;
            return false;
        }
        for (pugi::xml_node c = n.node.first_child(); c; c = c.next_sibling())
            if (!Skip(c) && MatchNode(s, c))
                return true;
        return false;
    }

    // The boolean value of a predicate, without building node sets for the common forms.
    bool Truth(const Expr& e, const Focus& f) {
        switch (e.kind) {
        case Expr::And:
            return Truth(*e.args[0], f) && Truth(*e.args[1], f);
        case Expr::Or:
            return Truth(*e.args[0], f) || Truth(*e.args[1], f);
        case Expr::Not:
            return !Truth(*e.args[0], f);
        case Expr::Func:
            if (e.text == "not" && e.args.size() == 1)
                return !Truth(*e.args[0], f);
            break;
        case Expr::Path:
            if (const Step* s = SimpleStep(e))
                return Exists(*s, f.node);
            break;
        case Expr::Cmp:
            if (e.op == Op::Eq || e.op == Op::Ne) {
                const Expr* path = e.args[0].get();
                const Expr* lit = e.args[1].get();
                if (lit->kind != Expr::Literal)
                    std::swap(path, lit);
                const Step* s = lit->kind == Expr::Literal ? SimpleStep(*path) : nullptr;
                if (s) {
                    const std::string& want = lit->text;
                    bool eq = e.op == Op::Eq;
                    return AnyOf(*s, f.node, [&](std::string_view v) { return (v == want) == eq; });
                }
            }
            break;
        default:
            break;
        }
        return ToBool(Eval(e, f));
    }

    bool MatchName(const Step& s, std::string_view name, const NodeRef& r) const {
        switch (s.test) {
        case Test::AnyName:
            return true;
        case Test::Name:
            if (s.prefix.empty())
                return name == s.local;
            if (const std::string* uri = Bound(s.prefix))
                return LocalOf(name) == s.local && m_store.NamespaceOf(r) == *uri;
            return name == s.full;
        case Test::PrefixAny:
            if (const std::string* uri = Bound(s.prefix))
                return m_store.NamespaceOf(r) == *uri;
            return PrefixOf(name) == s.prefix;
        default:
            return false;
        }
    }

    bool MatchIndexed(const Step& s, const CXmlStore::IndexEntry& e) const {
        switch (s.test) {
        case Test::AnyNode:
            return true;
        case Test::Text:
            return e.type == pugi::node_pcdata || e.type == pugi::node_cdata;
        case Test::Comment:
            return e.type == pugi::node_comment;
        case Test::Pi:
            return e.type == pugi::node_pi || e.type == pugi::node_declaration;
        default:
            if (e.type != pugi::node_element)
                return false;
            if (s.test == Test::Name && (s.prefix.empty() || m_ns.empty()))
                return std::strcmp(e.name, s.full.c_str()) == 0;
            return MatchName(s, e.name, NodeRef{e.node, {}});
        }
    }

    bool MatchNode(const Step& s, pugi::xml_node n) const {
        switch (s.test) {
        case Test::AnyNode:
            return true;
        case Test::Text:
            return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
        case Test::Comment:
            return n.type() == pugi::node_comment;
        case Test::Pi:
            return n.type() == pugi::node_pi || n.type() == pugi::node_declaration;
        default:
            if (n.type() != pugi::node_element)
                return false;
            if (s.test == Test::Name && (s.prefix.empty() || m_ns.empty()))
                return std::strcmp(n.name(), s.full.c_str()) == 0;
            return MatchName(s, n.name(), NodeRef{n, {}});
        }
    }

    bool MatchAttribute(const Step& s, const NodeRef& r) const {
        if (s.test == Test::Name && (s.prefix.empty() || m_ns.empty()))
            return std::strcmp(r.attr.name(), s.full.c_str()) == 0;
        std::string_view name = r.attr.name();
        if (s.test == Test::AnyName || s.test == Test::AnyNode)
            return !(name == "xmlns" || name.substr(0, 6) == "xmlns:");
        return MatchName(s, name, r);
    }

    const std::string* Bound(const std::string& prefix) const {
        for (const auto& [p, uri] : m_ns)
            if (p == prefix)
                return &uri;
        return nullptr;
    }

    // ---- document order ----
    void SortDocumentOrder(std::vector<NodeRef>& nodes) const {
        if (nodes.size() < 2)
            return;
        std::unordered_set<const void*> wanted;
        for (const NodeRef& r : nodes)
            wanted.insert(r.Key());
        std::vector<NodeRef> sorted;
        sorted.reserve(wanted.size());
        auto visit = [&](pugi::xml_node n) {
            if (wanted.count(n.internal_object()))
                sorted.push_back(NodeRef{n, {}});
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
                if (wanted.count(a.internal_object()))
                    sorted.push_back(NodeRef{n, a});
        };
        pugi::xml_node root = m_store.doc.root();
        visit(root);
        for (pugi::xml_node n = root.first_child(); n;) {
            visit(n);
            if (n.first_child()) {
                n = n.first_child();
                continue;
            }
            while (n && n != root && !n.next_sibling())
                n = n.parent();
            n = (n && n != root) ? n.next_sibling() : pugi::xml_node();
        }
        nodes.swap(sorted);
    }

    // ---- values ----
    static void AppendText(pugi::xml_node n, std::string& out) {
        pugi::xml_node root = n;
        for (pugi::xml_node c = n.first_child(); c;) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
                out += c.value();
            if (c.type() == pugi::node_element && c.first_child()) {
                c = c.first_child();
                continue;
            }
            while (c && c != root && !c.next_sibling())
                c = c.parent();
            c = (c && c != root) ? c.next_sibling() : pugi::xml_node();
        }
    }

    std::string StringOf(const NodeRef& r) const {
        if (r.attr)
            return r.attr.value();
        switch (r.node.type()) {
        case pugi::node_element:
            if (pugi::xml_node c = r.node.first_child();
                c && !c.next_sibling() && c.type() == pugi::node_pcdata)
                return c.value();
            [[fallthrough]];
        case pugi::node_document: {
            std::string s;
            if (r.node.type() == pugi::node_document) {
                for (pugi::xml_node c = r.node.first_child(); c; c = c.next_sibling())
                    if (c.type() == pugi::node_element && !m_store.IsLimbo(c))
                        AppendText(c, s);
            } else {
                AppendText(r.node, s);
            }
            return s;
        }
        default:
            return r.node.value();
        }
    }

    static double ToNumber(const std::string& s) {
        const char* b = s.c_str();
        while (*b == ' ' || *b == '\t' || *b == '\n' || *b == '\r')
            ++b;
        if (!*b)
            return NAN;
        char* end = nullptr;
        double d = std::strtod(b, &end);
        while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
            ++end;
        return *end ? NAN : d;
    }

    static std::string NumberText(double d) {
        if (std::isnan(d))
            return "NaN";
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return std::to_string(static_cast<long long>(d));
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", d);
        return buf;
    }

    std::string ToString(const Value& v) const {
        switch (v.kind) {
        case Value::Nodes:
            return v.nodes.empty() ? std::string() : StringOf(v.nodes.front());
        case Value::String:
            return v.str;
        case Value::Number:
            return NumberText(v.num);
        default:
            return v.b ? "true" : "false";
        }
    }
    double ToNum(const Value& v) const {
        switch (v.kind) {
        case Value::Number:
            return v.num;
        case Value::Bool:
            return v.b ? 1 : 0;
        default:
            return ToNumber(ToString(v));
        }
    }
    static bool ToBool(const Value& v) {
        switch (v.kind) {
        case Value::Nodes:
            return !v.nodes.empty();
        case Value::String:
            return !v.str.empty();
        case Value::Number:
            return v.num != 0 && !std::isnan(v.num);
        default:
            return v.b;
        }
    }

    static Value MakeBool(bool b) {
        Value v;
        v.kind = Value::Bool;
        v.b = b;
        return v;
    }
    static Value MakeNum(double d) {
        Value v;
        v.kind = Value::Number;
        v.num = d;
        return v;
    }
    static Value MakeStr(std::string s) {
        Value v;
        v.kind = Value::String;
        v.str = std::move(s);
        return v;
    }

    static bool EqualNoCase(std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
        });
    }

    bool CompareAtoms(Op op, const Value& a, const Value& b) const {
        switch (op) {
        case Op::Eq:
        case Op::Ne: {
            bool eq;
            if (a.kind == Value::Bool || b.kind == Value::Bool)
                eq = ToBool(a) == ToBool(b);
            else if (a.kind == Value::Number || b.kind == Value::Number)
                eq = ToNum(a) == ToNum(b);
            else
                eq = ToString(a) == ToString(b);
            return op == Op::Eq ? eq : !eq;
        }
        case Op::IEq:
            return EqualNoCase(ToString(a), ToString(b));
        case Op::INe:
            return !EqualNoCase(ToString(a), ToString(b));
        case Op::Lt:
        case Op::Le:
        case Op::Gt:
        case Op::Ge: {
            // XSL Patterns order text as text unless a number is involved; XPath always orders
            // numbers.
            int order;
            if (!m_xpath && IsText(a) && IsText(b)) {
                int c = ToString(a).compare(ToString(b));
                order = c < 0 ? -1 : c > 0 ? 1 : 0;
            } else {
                double x = ToNum(a), y = ToNum(b);
                if (std::isnan(x) || std::isnan(y))
                    return false;
                order = x < y ? -1 : x > y ? 1 : 0;
            }
            return op == Op::Lt   ? order < 0
                   : op == Op::Le ? order <= 0
                   : op == Op::Gt ? order > 0
                                  : order >= 0;
        }
        }
        return false;
    }

    static bool IsText(const Value& v) { return v.kind == Value::String || v.kind == Value::Nodes; }

    bool Compare(Op op, const Value& a, const Value& b) const {
        // A node set compares through each of its nodes' string values.
        if (a.kind == Value::Nodes && b.kind == Value::Bool)
            return CompareAtoms(op, MakeBool(ToBool(a)), b);
        if (b.kind == Value::Nodes && a.kind == Value::Bool)
            return CompareAtoms(op, a, MakeBool(ToBool(b)));
        if (a.kind == Value::Nodes) {
            for (const NodeRef& n : a.nodes) {
                Value s = MakeStr(StringOf(n));
                if (b.kind == Value::Nodes ? Compare(op, s, b) : CompareAtoms(op, s, b))
                    return true;
            }
            return false;
        }
        if (b.kind == Value::Nodes) {
            for (const NodeRef& n : b.nodes)
                if (CompareAtoms(op, a, MakeStr(StringOf(n))))
                    return true;
            return false;
        }
        return CompareAtoms(op, a, b);
    }

    Value Eval(const Expr& e, const Focus& f) {
        switch (e.kind) {
        case Expr::Or:
            return MakeBool(ToBool(Eval(*e.args[0], f)) || ToBool(Eval(*e.args[1], f)));
        case Expr::And:
            return MakeBool(ToBool(Eval(*e.args[0], f)) && ToBool(Eval(*e.args[1], f)));
        case Expr::Not:
            return MakeBool(!ToBool(Eval(*e.args[0], f)));
        case Expr::Cmp:
            return MakeBool(Compare(e.op, Eval(*e.args[0], f), Eval(*e.args[1], f)));
        case Expr::Literal:
            return MakeStr(e.text);
        case Expr::Number:
            return MakeNum(e.num);
        case Expr::Path:
        case Expr::Union: {
            Value v;
            v.kind = Value::Nodes;
            if (!NodeSet(e, f.node, v.nodes, false))
                SortDocumentOrder(v.nodes);
            return v;
        }
        case Expr::Func:
            return Call(e, f);
        }
        return {};
    }

    Value Arg(const Expr& e, size_t i, const Focus& f) {
        if (i < e.args.size())
            return Eval(*e.args[i], f);
        Value v;
        v.kind = Value::Nodes;
        v.nodes.push_back(f.node);
        return v;
    }

    Value Call(const Expr& e, const Focus& f) {
        const std::string& n = e.text;
        if (n == "not")
            return MakeBool(!ToBool(Arg(e, 0, f)));
        if (n == "position")
            return MakeNum(static_cast<double>(f.pos));
        if (n == "last")
            return MakeNum(static_cast<double>(f.size));
        if (n == "index")
            return MakeNum(static_cast<double>(f.pos - 1));
        if (n == "end")
            return MakeBool(f.pos == f.size);
        if (n == "true")
            return MakeBool(true);
        if (n == "false")
            return MakeBool(false);
        if (n == "boolean")
            return MakeBool(ToBool(Arg(e, 0, f)));
        if (n == "count") {
            Value v = Arg(e, 0, f);
            return MakeNum(v.kind == Value::Nodes ? static_cast<double>(v.nodes.size()) : 0);
        }
        if (n == "string" || n == "value")
            return MakeStr(ToString(Arg(e, 0, f)));
        if (n == "number")
            return MakeNum(ToNum(Arg(e, 0, f)));
        if (n == "string-length")
            return MakeNum(static_cast<double>(WideFromUtf8(ToString(Arg(e, 0, f))).size()));
        if (n == "normalize-space") {
            std::string s = ToString(Arg(e, 0, f)), r;
            bool space = false;
            for (char c : s) {
                if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                    space = !r.empty();
                    continue;
                }
                if (space)
                    r += ' ';
                space = false;
                r += c;
            }
            return MakeStr(r);
        }
        if (n == "concat") {
            std::string r;
            for (size_t i = 0; i < e.args.size(); ++i)
                r += ToString(Eval(*e.args[i], f));
            return MakeStr(r);
        }
        if (n == "contains" || n == "starts-with") {
            std::string a = ToString(Arg(e, 0, f)),
                        b = e.args.size() > 1 ? ToString(Eval(*e.args[1], f)) : "";
            return MakeBool(n == "contains" ? a.find(b) != std::string::npos
                                            : a.compare(0, b.size(), b) == 0);
        }
        if (n == "name" || n == "nodeName" || n == "local-name") {
            Value v = Arg(e, 0, f);
            if (v.kind != Value::Nodes || v.nodes.empty())
                return MakeStr("");
            const NodeRef& r = v.nodes.front();
            std::string_view name = r.attr ? r.attr.name() : r.node.name();
            return MakeStr(std::string(n == "local-name" ? LocalOf(name) : name));
        }
        return MakeBool(false);
    }

    const CXmlStore& m_store;
    const NamespaceBindings& m_ns;
    bool m_xpath;
};

// ---- cache -------------------------------------------------------------------------------------

constexpr size_t kCacheLimit = 2048;

struct QueryCache {
    std::mutex lock;
    std::unordered_map<std::wstring, std::shared_ptr<const CQuery>> map;
};

QueryCache& Cache() {
    static QueryCache* cache = new QueryCache; // lives to process exit; queries may run in atexit code
    return *cache;
}

} // namespace

std::shared_ptr<const CQuery> CompileQuery(std::wstring_view text, bool xpath, std::wstring* error) {
    std::wstring key;
    key.reserve(text.size() + 1);
    key += xpath ? L'X' : L'P';
    key.append(text);
    QueryCache& cache = Cache();
    {
        std::lock_guard<std::mutex> g(cache.lock);
        auto it = cache.map.find(key);
        if (it != cache.map.end())
            return it->second;
    }
    auto q = std::make_shared<CQuery>();
    q->xpath = xpath;
    try {
        CParser parser(CLexer(text).Run(), text);
        q->root = parser.Query();
    } catch (const SyntaxError& e) {
        if (error)
            *error = e.message;
        return nullptr;
    }
    std::lock_guard<std::mutex> g(cache.lock);
    if (cache.map.size() >= kCacheLimit)
        cache.map.clear();
    cache.map.emplace(std::move(key), q);
    return q;
}

void Evaluate(const CQuery& q, const CXmlStore& store, const NamespaceBindings& ns, const NodeRef& context,
              std::vector<NodeRef>& out, bool firstOnly) {
    CEvaluator ev(store, ns, q.xpath);
    ev.Select(*q.root, context, out, firstOnly);
}

bool ParseSelectionNamespaces(std::wstring_view t, NamespaceBindings& out) {
    NamespaceBindings result;
    size_t i = 0;
    auto skip = [&] {
        while (i < t.size() && std::iswspace(t[i]))
            ++i;
    };
    while (true) {
        skip();
        if (i >= t.size())
            break;
        if (t.compare(i, 5, L"xmlns") != 0)
            return false;
        i += 5;
        std::wstring prefix;
        if (i < t.size() && t[i] == L':') {
            size_t s = ++i;
            while (i < t.size() && t[i] != L'=' && !std::iswspace(t[i]))
                ++i;
            prefix.assign(t.substr(s, i - s));
            if (prefix.empty())
                return false;
        }
        skip();
        if (i >= t.size() || t[i] != L'=')
            return false;
        ++i;
        skip();
        if (i >= t.size() || (t[i] != L'\'' && t[i] != L'"'))
            return false;
        wchar_t q = t[i++];
        size_t e = t.find(q, i);
        if (e == std::wstring_view::npos)
            return false;
        std::string p, uri;
        AppendUtf8(p, prefix);
        AppendUtf8(uri, t.substr(i, e - i));
        result.emplace_back(std::move(p), std::move(uri));
        i = e + 1;
    }
    out.swap(result);
    return true;
}

} // namespace xml::detail
