#pragma once

#include "ptsdk/IInterface.h"

namespace ptsdk {

class ITransaction;

// The factories an MDL factory makes for a transaction (their operations come with the MDL support).
class IType_factory : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x61, 0x46414300u); }
};

class IValue_factory : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x62, 0x46414300u); }
};

class IExpression_factory : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x63, 0x46414300u); }
};

// The MDL factory: makes the type, value and expression factories of a transaction. Not offered by this
// version of the library.
class IMdl_factory : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x64, 0x46414300u); }

    virtual IType_factory* create_type_factory(ITransaction* transaction) = 0;
    virtual IValue_factory* create_value_factory(ITransaction* transaction) = 0;
    virtual IExpression_factory* create_expression_factory(ITransaction* transaction) = 0;
};

} // namespace ptsdk
