/*
 * Maps each ErrorKind to a short lowercase phrase, such as "lock conflict" for LockConflict, for
 * use in messages about a failed table operation.
 */
#include "db/error.h"

namespace vv::db {

const char* errorKindName(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::LockConflict: return "lock conflict";
        case ErrorKind::FileNotFound: return "file not found";
        case ErrorKind::ExclusiveConflict: return "exclusive-use conflict";
        case ErrorKind::CorruptFile: return "corrupt file";
        case ErrorKind::IndexDamaged: return "damaged index";
        case ErrorKind::BadExpression: return "bad expression";
        case ErrorKind::WrongPassword: return "wrong password";
        case ErrorKind::FieldNotFound: return "field not found";
        case ErrorKind::Encoding: return "encoding";
        case ErrorKind::InvalidState: return "invalid state";
        case ErrorKind::InvalidArgument: return "invalid argument";
        case ErrorKind::Io: return "i/o";
        case ErrorKind::ReadOnly: return "read-only";
    }
    // Reached only when `kind` holds a value outside the thirteen listed enumerators, for example
    // one cast from an integer.
    return "error";
}

}  // namespace vv::db
