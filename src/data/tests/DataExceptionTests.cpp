#include "data/src/DataException.h"

#include <boost/format.hpp>
#include <cstring>
#include <gtest/gtest.h>

using Qvx::DataException;

TEST(DataException, RendersFixedAndBoundTexts)
{
    EXPECT_STREQ(DataException("Out of bounds into array").what(), "Out of bounds into array");

    DataException bound("'%1%' can only encode %2%");
    bound.arg("binaryEncode").arg(std::string("Object"));
    EXPECT_STREQ(bound.what(), "'binaryEncode' can only encode Object");
    EXPECT_STREQ(bound.what(), "'binaryEncode' can only encode Object"); // rendering twice gives the same text

    DataException numbers("version %1% of %2%");
    numbers.arg(3).arg(51u);
    EXPECT_STREQ(numbers.what(), "version 3 of 51");
}

TEST(DataException, CopyKeepsBoundArgumentsAndCatchesAsStdException)
{
    DataException original("%1% and %2%");
    original.arg("first");
    DataException copy(original);
    copy.arg("second");
    EXPECT_STREQ(copy.what(), "first and second");

    try {
        throw DataException("[TRANSLATION] A value has been defined for a NON-EXISTING member '%1%.%2%'")
            .arg("DataLayerBase")
            .arg("opacity");
    } catch (const std::exception& e) {
        EXPECT_STREQ(
            e.what(), "[TRANSLATION] A value has been defined for a NON-EXISTING member 'DataLayerBase.opacity'");
    }
}

TEST(DataException, FormatErrorsOfTheThrowSite)
{
    EXPECT_THROW(DataException("trailing %"), boost::io::bad_format_string);
    DataException one("%1%");
    one.arg(1);
    EXPECT_THROW(one.arg(2), boost::io::too_many_args);
    // what() cannot throw: a text still missing arguments shows as it stands.
    EXPECT_STREQ(DataException("missing %1%").what(), "missing %1%");
}

TEST(DataException, MissingMemberTakesNamesLiterally)
{
    EXPECT_STREQ(DataException::missingMember("opacity", "DataLayerBase").what(),
        "The member 'opacity' in 'DataLayerBase' doesn't exist");
    EXPECT_STREQ(DataException::missingMember("50%", "X%1%").what(), "The member '50%' in 'X%1%' doesn't exist");
}
