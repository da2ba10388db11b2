#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/Model.h"
#include "platform/store/Value.h"

namespace store {

class ManagedObject;

// The value a key path or an argument stands for while a predicate is evaluated or a fetch
// is sorted: nothing, a number (32-bit floats, integers and booleans widened to double), a
// date, or an object.
struct Scalar {
    enum class Kind : std::uint8_t { None, Number, Date, Object };
    Kind kind = Kind::None;
    double number = 0.0;
    const ManagedObject* object = nullptr;
};

// A dotted key path ("date", "user", "session.startDate") resolved against an entity: any
// number of to-one relationships, then an attribute or a to-one relationship.
class KeyPath {
public:
    // Throws std::logic_error naming the path and the entity when it does not resolve.
    static KeyPath resolve(const Model& model, const EntityDescription& entity, std::string_view path);

    Scalar evaluate(const ManagedObject& object) const;
    // The kind of value at the end of the path (Number, Date or Object).
    Scalar::Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }
    // True for a key of the entity itself: no relationship is followed before the last key.
    bool isDirect() const { return steps_.empty(); }
    bool endsInRelationship() const { return lastIsRelationship; }
    // The attribute's or the to-one relationship's index in the entity that holds it.
    std::size_t lastIndex() const { return last_; }

private:
    std::string path_;
    std::vector<std::size_t> steps_;  // to-one relationship indexes
    std::size_t last_ = 0;
    bool lastIsRelationship = false;
    Scalar::Kind kind_ = Scalar::Kind::None;
};

// A predicate parsed once from its format string: comparisons (==, >, >=, <, <=) between key
// paths, %@ arguments and the literals YES and NO, joined by AND. Arguments are bound values
// at evaluation time, never text. A nil argument compared with == means "has none"; any
// ordering comparison with nil is false, as is every comparison with an absent value
// except == nil.
class Predicate {
public:
    // Parsed on first use and cached by its text. A malformed format string throws
    // std::logic_error with a message that quotes it.
    static std::shared_ptr<const Predicate> withFormat(std::string_view format);

    const std::string& format() const { return format_; }
    std::size_t argumentCount() const { return argumentCount_; }

    enum class Op : std::uint8_t { Equal, Greater, GreaterOrEqual, Less, LessOrEqual };
    struct Operand {
        enum class Kind : std::uint8_t { KeyPath, Argument, Literal } kind = Kind::Literal;
        std::string path;
        std::size_t argument = 0;
        bool literal = false;
    };
    struct Comparison {
        Operand lhs;
        Op op = Op::Equal;
        Operand rhs;
    };
    const std::vector<Comparison>& comparisons() const { return comparisons_; }

    // The predicate applied to one entity with its arguments: key paths resolved and
    // argument types checked once, so that matching an object is cheap. Throws
    // std::logic_error (quoting the format) for a wrong argument count, an unknown key or an
    // argument of the wrong kind.
    class Matcher {
    public:
        bool matches(const ManagedObject& object) const;

        // A test of an attribute or a to-one relationship of the entity itself against a
        // bound value ("user == %@", "date > %@", "active == YES"), written with the key on
        // the left: what a fetch can look up in an index rather than test on every object.
        struct DirectTest {
            bool relationship = false;
            std::size_t index = 0;  // attribute or relationship index in the entity
            Op op = Op::Equal;
            Scalar constant;
        };
        // Every such test of the conjunction, in the order written.
        std::vector<DirectTest> directTests() const;

    private:
        friend class Predicate;
        struct Side {
            bool isPath = false;
            KeyPath path;
            Scalar constant;
        };
        struct Test {
            Side lhs;
            Op op = Op::Equal;
            Side rhs;
        };
        std::vector<Test> tests_;
    };
    Matcher bind(const Model& model, const EntityDescription& entity, const std::vector<Value>& args) const;

    // An argument as a scalar (objects by identity, nil as None).
    static Scalar scalarOf(const Value& value);

private:
    explicit Predicate(std::string format);
    void parse();

    std::string format_;
    std::vector<Comparison> comparisons_;
    std::size_t argumentCount_ = 0;
};

// Three-way order of two scalars of the same kind; None sorts before everything.
int compareScalars(const Scalar& a, const Scalar& b);

}  // namespace store
