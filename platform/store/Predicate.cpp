/*
 * Turns a textual condition into a test that can be run on many objects. withFormat tokenizes and
 * parses a format once and shares the result through a cache. bind then combines it with a model,
 * an entity and arguments: names become indices, values become scalars, and mismatched kinds are
 * refused. The resulting Matcher does no name lookup and relies on those checks when it reads
 * objects. Comparisons can be joined only by AND, so one failing test decides the answer.
 */
#include "platform/store/Predicate.h"

#include <cctype>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "platform/store/ManagedObject.h"

namespace store {

namespace {

[[noreturn]] void malformed(const std::string& format, const std::string& why) {
    throw std::logic_error("store: malformed predicate format \"" + format + "\": " + why);
}

// The cast matters: passing a negative char to the cctype functions is undefined, and bytes
// outside ASCII can be negative.
bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The offset is kept so that parse can say where in the format an error lies.
struct Token {
    enum class Kind { Word, Argument, Op, End } kind = Kind::End;
    std::string text;
    std::size_t at = 0;
};

// The list ends with exactly one End token. parse depends on it: it looks at tokens[i] without a
// bounds check and stops or throws when it meets End.
std::vector<Token> tokenize(const std::string& f) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (true) {
        while (i < f.size() && std::isspace(static_cast<unsigned char>(f[i]))) ++i;
        Token t;
        t.at = i;
        if (i >= f.size()) {
            out.push_back(t);
            return out;
        }
        char c = f[i];
        if (c == '%') {
            if (i + 1 < f.size() && f[i + 1] == '@') {
                t.kind = Token::Kind::Argument;
                t.text = "%@";
                i += 2;
            } else {
                malformed(f, "only %@ arguments are understood (at offset " + std::to_string(i) + ")");
            }
        } else if (c == '=' || c == '<' || c == '>') {
            // Takes a second character only if it is "=", so ">=" is one token, while "=>" fails
            // at its lone "=".
            t.kind = Token::Kind::Op;
            t.text = c;
            ++i;
            if (i < f.size() && f[i] == '=') {
                t.text += '=';
                ++i;
            }
            if (t.text == "=") malformed(f, "\"=\" at offset " + std::to_string(t.at) + " (use ==)");
        } else if (isIdentStart(c)) {
            t.kind = Token::Kind::Word;
            std::size_t start = i;
            while (i < f.size()) {
                if (isIdentChar(f[i])) {
                    // A dot belongs to the word only when another name follows, so "owner.name" is
                    // one token. In "owner." the word ends before the dot, which is then refused
                    // as an unexpected character.
                    ++i;
                } else if (f[i] == '.' && i + 1 < f.size() && isIdentStart(f[i + 1])) {
                    ++i;
                } else {
                    break;
                }
            }
            t.text = f.substr(start, i - start);
        } else {
            // Digits and quotes end up here too, so "count > 3" is malformed. Such values have to
            // be passed as %@ arguments.
            malformed(f, std::string("unexpected character '") + c + "' at offset " + std::to_string(i));
        }
        out.push_back(std::move(t));
    }
}

constexpr std::size_t kCacheLimit = 256;

std::unordered_map<std::string, std::shared_ptr<const Predicate>>& cache() {
    static std::unordered_map<std::string, std::shared_ptr<const Predicate>> c;
    return c;
}

const char* kindName(Scalar::Kind k) {
    switch (k) {
        case Scalar::Kind::None: return "nil";
        case Scalar::Kind::Number: return "a number";
        case Scalar::Kind::Date: return "a date";
        case Scalar::Kind::Object: return "an object";
    }
    return "?";
}

}  // namespace

// Gives the order for sorting, with nil before everything else. When neither side is nil both must
// be of the same kind, because only the kind of a is looked at. Dates and numbers share the number
// field. Objects are ordered by address, which tells them apart but carries no meaning from one
// run to the next.
int compareScalars(const Scalar& a, const Scalar& b) {
    if (a.kind == Scalar::Kind::None || b.kind == Scalar::Kind::None) {
        if (a.kind == b.kind) return 0;
        return a.kind == Scalar::Kind::None ? -1 : 1;
    }
    if (a.kind == Scalar::Kind::Object) {
        return a.object == b.object ? 0 : (a.object < b.object ? -1 : 1);
    }
    // NaN sorts after every number, so that the order stays a strict weak order.
    const bool aNaN = std::isnan(a.number), bNaN = std::isnan(b.number);
    // Two NaNs count as equal here, and NaN against 5 gives 1. matches differs: there NaN equals
    // nothing, not even itself.
    if (aNaN || bNaN) return aNaN == bNaN ? 0 : (aNaN ? 1 : -1);
    if (a.number < b.number) return -1;
    if (a.number > b.number) return 1;
    return 0;
}

// Follows the path through the model, so that evaluate needs only indices. For "a.b.c", steps_
// holds the positions of a and b, each in its own entity, and last_ that of c. The model must be
// finished, since destinationIndex is filled in there. An empty part, as in "a..b", fails as an
// unknown key.
KeyPath KeyPath::resolve(const Model& model, const EntityDescription& entity, std::string_view path) {
    KeyPath k;
    k.path_ = std::string(path);
    const EntityDescription* e = &entity;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = path.find('.', start);
        std::string_view part = path.substr(start, dot == std::string_view::npos ? path.size() - start : dot - start);
        const bool last = dot == std::string_view::npos;
        auto fail = [&](const std::string& why) {
            throw std::logic_error("store: key path \"" + k.path_ + "\" on entity \"" + entity.name + "\": " + why);
        };
        if (std::size_t a = e->attributeIndex(part); a != EntityDescription::npos) {
            if (!last) fail("\"" + std::string(part) + "\" is an attribute and has no keys");
            k.last_ = a;
            // Bool, int32 and float32 all count as numbers and can be compared with each other;
            // only dates are kept apart.
            k.kind_ = e->attributes[a].type == AttributeType::Date ? Scalar::Kind::Date : Scalar::Kind::Number;
            return k;
        }
        std::size_t r = e->relationshipIndex(part);
        if (r == EntityDescription::npos) fail("\"" + e->name + "\" has no key \"" + std::string(part) + "\"");
        const auto& rel = e->relationships[r];
        // A path has to lead to a single value, so a to-many relationship is refused in any
        // position.
        if (rel.toMany) fail("\"" + std::string(part) + "\" is a to-many relationship");
        if (last) {
            k.last_ = r;
            k.lastIsRelationship = true;
            k.kind_ = Scalar::Kind::Object;
            return k;
        }
        k.steps_.push_back(r);
        e = &model.entities()[rel.destinationIndex];
        start = dot + 1;
    }
}

// The object must be of the entity given to resolve, because the indices are used unchecked. A
// missing link on the way gives nil, not an error.
Scalar KeyPath::evaluate(const ManagedObject& object) const {
    const ManagedObject* o = &object;
    if (!o->isLive()) return {};
    for (std::size_t r : steps_) {
        o = o->links_[r].one;
        if (!o) return {};
    }
    Scalar s;
    if (lastIsRelationship) {
        if (const ManagedObject* t = o->links_[last_].one) {
            s.kind = Scalar::Kind::Object;
            s.object = t;
        }
        return s;
    }
    const Value& v = o->values_[last_];
    // The case numbers are positions in the Value variant, here and in scalarOf, so reordering its
    // alternatives would break both. The four handled here match the four attribute types; an
    // unset value falls through to nil.
    switch (v.index()) {
        case 1: s.kind = Scalar::Kind::Number; s.number = std::get<bool>(v) ? 1.0 : 0.0; break;
        case 2: s.kind = Scalar::Kind::Number; s.number = std::get<std::int32_t>(v); break;
        case 4: s.kind = Scalar::Kind::Number; s.number = std::get<float>(v); break;
        case 6:
            s.kind = Scalar::Kind::Date;
            s.number = std::get<fnd::Date>(v).timeIntervalSinceReferenceDate();
            break;
        default: break;
    }
    return s;
}

Predicate::Predicate(std::string format) : format_(std::move(format)) {}

// The key is the exact text, so formats that differ only in spacing are cached separately. Parsing
// comes before the insertion, so a malformed format throws without entering the cache. With 256
// formats stored, the next new one empties the map and becomes its only entry.
std::shared_ptr<const Predicate> Predicate::withFormat(std::string_view format) {
    auto& c = cache();
    std::string key(format);
    if (auto it = c.find(key); it != c.end()) return it->second;
    std::shared_ptr<Predicate> p(new Predicate(key));
    p->parse();
    // The app's formats are a handful written in its code; formats made from data must
    // not make the cache grow without end. Those already handed out stay valid.
    if (c.size() >= kCacheLimit) c.clear();
    c.emplace(std::move(key), p);
    return p;
}

// Reads operand, operator, operand, and then either AND or the end. All steps share the cursor i,
// and each operand moves it past one token.
void Predicate::parse() {
    const auto tokens = tokenize(format_);
    std::size_t i = 0;
    auto where = [&](const Token& t) {
        return t.kind == Token::Kind::End ? std::string("at the end") : "at offset " + std::to_string(t.at);
    };
    auto operand = [&]() {
        const Token& t = tokens[i];
        Operand o;
        if (t.kind == Token::Kind::Argument) {
            o.kind = Operand::Kind::Argument;
            // Arguments are numbered from left to right as they are met: in "a > %@ AND b == %@"
            // the first is 0 and the second is 1. Parsing the left side before the right keeps
            // this order.
            o.argument = argumentCount_++;
        } else if (t.kind == Token::Kind::Word && equalsNoCase(t.text, "YES")) {
            o.kind = Operand::Kind::Literal;
            o.literal = true;
        } else if (t.kind == Token::Kind::Word && equalsNoCase(t.text, "NO")) {
            o.kind = Operand::Kind::Literal;
            // YES, NO and AND are matched in any letter case, so a property with such a name
            // cannot be used alone as a key path.
            o.literal = false;
        } else if (t.kind == Token::Kind::Word && !equalsNoCase(t.text, "AND")) {
            o.kind = Operand::Kind::KeyPath;
            o.path = t.text;
        } else {
            malformed(format_, "expected a key path, %@, YES or NO " + where(t));
        }
        ++i;
        return o;
    };
    if (tokens.front().kind == Token::Kind::End) malformed(format_, "it is empty");
    while (true) {
        Comparison c;
        c.lhs = operand();
        const Token& op = tokens[i];
        if (op.kind != Token::Kind::Op) malformed(format_, "expected ==, >, >=, < or <= " + where(op));
        if (op.text == "==") c.op = Op::Equal;
        else if (op.text == ">") c.op = Op::Greater;
        else if (op.text == ">=") c.op = Op::GreaterOrEqual;
        else if (op.text == "<") c.op = Op::Less;
        else if (op.text == "<=") c.op = Op::LessOrEqual;
        else malformed(format_, "unknown operator \"" + op.text + "\" " + where(op));
        ++i;
        c.rhs = operand();
        // Without a key path the outcome would not depend on the object. This also lets
        // directTests assume that when both sides are alike, both are paths.
        if (c.lhs.kind != Operand::Kind::KeyPath && c.rhs.kind != Operand::Kind::KeyPath)
            malformed(format_, "a comparison needs a key path on one side (" + where(tokens[i - 1]) + ")");
        comparisons_.push_back(std::move(c));
        const Token& next = tokens[i];
        if (next.kind == Token::Kind::End) break;
        if (next.kind == Token::Kind::Word && equalsNoCase(next.text, "AND")) {
            // After AND the loop expects a whole comparison, so a trailing AND fails in operand
            // with "at the end".
            ++i;
            continue;
        }
        malformed(format_, "expected AND or the end " + where(next));
    }
}

// Brings every argument to the form that evaluate produces, so the two can be compared directly.
Scalar Predicate::scalarOf(const Value& v) {
    Scalar s;
    switch (v.index()) {
        case 1: s.kind = Scalar::Kind::Number; s.number = std::get<bool>(v) ? 1.0 : 0.0; break;
        case 2: s.kind = Scalar::Kind::Number; s.number = std::get<std::int32_t>(v); break;
        // A double holds integers exactly up to 2^53, so 9007199254740993 becomes 9007199254740992
        // and equals it in a comparison.
        case 3: s.kind = Scalar::Kind::Number; s.number = static_cast<double>(std::get<std::int64_t>(v)); break;
        // Widening keeps the float's own rounding: 0.1 stored as a float becomes about
        // 0.10000000149, which is not equal to a double argument of 0.1.
        case 4: s.kind = Scalar::Kind::Number; s.number = std::get<float>(v); break;
        case 5: s.kind = Scalar::Kind::Number; s.number = std::get<double>(v); break;
        case 6:
            s.kind = Scalar::Kind::Date;
            s.number = std::get<fnd::Date>(v).timeIntervalSinceReferenceDate();
            break;
        case 7:
            if (const auto& o = std::get<std::shared_ptr<ManagedObject>>(v)) {
                s.kind = Scalar::Kind::Object;
                // Only the raw pointer is kept, so the caller must hold the argument for as long
                // as the Matcher is used. A null pointer counts as nil.
                s.object = o.get();
            }
            break;
        default: break;
    }
    return s;
}

// The Predicate itself is not changed, so one cached instance can be bound many times with
// different arguments. The exact count check keeps each argument index within args.
Predicate::Matcher Predicate::bind(const Model& model, const EntityDescription& entity,
                                   const std::vector<Value>& args) const {
    if (args.size() != argumentCount_)
        throw std::logic_error("store: predicate \"" + format_ + "\" takes " + std::to_string(argumentCount_) +
                               " argument(s) but was given " + std::to_string(args.size()));
    Matcher m;
    auto side = [&](const Operand& o) {
        Matcher::Side s;
        switch (o.kind) {
            case Operand::Kind::KeyPath:
                try {
                    s.isPath = true;
                    s.path = KeyPath::resolve(model, entity, o.path);
                } catch (const std::logic_error& e) {
                    // Adds the format to the message, since resolve knows only the key path.
                    throw std::logic_error(std::string(e.what()) + " (in predicate \"" + format_ + "\")");
                }
                break;
            case Operand::Kind::Argument: s.constant = scalarOf(args[o.argument]); break;
            case Operand::Kind::Literal:
                s.constant.kind = Scalar::Kind::Number;
                s.constant.number = o.literal ? 1.0 : 0.0;
                break;
        }
        return s;
    };
    for (const auto& c : comparisons_) {
        Matcher::Test t;
        t.lhs = side(c.lhs);
        t.op = c.op;
        t.rhs = side(c.rhs);
        const Scalar::Kind lk = t.lhs.isPath ? t.lhs.path.kind() : t.lhs.constant.kind;
        const Scalar::Kind rk = t.rhs.isPath ? t.rhs.path.kind() : t.rhs.constant.kind;
        // Kinds are settled here because matches reads only the field that belongs to the left
        // side's kind. A nil constant passes with any kind, so "date > %@" with nil binds without
        // error and then matches nothing.
        if (lk != Scalar::Kind::None && rk != Scalar::Kind::None && lk != rk)
            throw std::logic_error("store: predicate \"" + format_ + "\" compares " + kindName(lk) + " with " +
                                   kindName(rk));
        if (c.op != Op::Equal && (lk == Scalar::Kind::Object || rk == Scalar::Kind::Object))
            throw std::logic_error("store: predicate \"" + format_ + "\" orders objects; only == applies to them");
        m.tests_.push_back(std::move(t));
    }
    return m;
}

// Picks out the tests that compare one direct key with a constant, for callers that can use them
// to narrow a search. Tests on longer paths or between two paths are left out without notice, so
// the result is a necessary condition and matches must still decide.
std::vector<Predicate::Matcher::DirectTest> Predicate::Matcher::directTests() const {
    std::vector<DirectTest> out;
    for (const auto& t : tests_) {
        if (t.lhs.isPath == t.rhs.isPath) continue;
        const bool keyOnLeft = t.lhs.isPath;
        const KeyPath& key = keyOnLeft ? t.lhs.path : t.rhs.path;
        if (!key.isDirect()) continue;
        DirectTest d;
        d.relationship = key.endsInRelationship();
        d.index = key.lastIndex();
        d.constant = keyOnLeft ? t.rhs.constant : t.lhs.constant;
        d.op = t.op;
        if (!keyOnLeft) {
            // "%@ < date" is "date > %@".
            switch (t.op) {
                case Op::Greater: d.op = Op::Less; break;
                case Op::GreaterOrEqual: d.op = Op::LessOrEqual; break;
                case Op::Less: d.op = Op::Greater; break;
                case Op::LessOrEqual: d.op = Op::GreaterOrEqual; break;
                case Op::Equal: break;
            }
        }
        out.push_back(d);
    }
    return out;
}

// Stops at the first test that fails. Numbers and dates are compared by the same code, since bind
// has already kept them apart.
bool Predicate::Matcher::matches(const ManagedObject& object) const {
    for (const auto& t : tests_) {
        const Scalar a = t.lhs.isPath ? t.lhs.path.evaluate(object) : t.lhs.constant;
        const Scalar b = t.rhs.isPath ? t.rhs.path.evaluate(object) : t.rhs.constant;
        const bool aNone = a.kind == Scalar::Kind::None, bNone = b.kind == Scalar::Kind::None;
        bool ok;
        if (aNone || bNone) {
            // Nil equals only nil and has no place in an ordering. An unset x therefore fails "x <
            // %@" with 5, although compareScalars sorts nil first, and nil <= nil is false as
            // well.
            ok = t.op == Op::Equal && aNone && bNone;
        } else if (a.kind == Scalar::Kind::Object) {
            // The operator is not consulted, because bind lets objects through only with ==.
            ok = a.object == b.object;
        } else {
            switch (t.op) {
                case Op::Equal: ok = a.number == b.number; break;
                case Op::Greater: ok = a.number > b.number; break;
                case Op::GreaterOrEqual: ok = a.number >= b.number; break;
                case Op::Less: ok = a.number < b.number; break;
                case Op::LessOrEqual: ok = a.number <= b.number; break;
                default: ok = false; break;
            }
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace store
