// Reading the recruits answer.
#include "app/recruitment/RecruitmentsAnswer.h"

#include "app/service/JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vk {

namespace {

// Each element of the array under `key` contributes one Person, read from that element's "data"
// object. A missing key or a value that is not an array gives an empty list. An element without a
// "data" object still adds a Person, with null texts, so the list length always equals the array
// length.
QList<Person> peopleOf(const QJsonObject &answer, const QString &key)
{
    QList<Person> people;
    for (const QJsonValue &element : answer.value(key).toArray()) {
        const QJsonObject recruit = element.toObject().value(QStringLiteral("data")).toObject();
        Person person;
        person.phoneNo = json::text(recruit.value(QStringLiteral("recruitment_ok_id")));
        person.firstName = json::text(recruit.value(QStringLiteral("recruit_first_name")));
        person.lastName = json::text(recruit.value(QStringLiteral("recruit_last_name")));
        people.append(person);
    }
    return people;
}

} // namespace

RecruitmentsAnswer RecruitmentsAnswer::read(const QByteArray &body)
{
    const QJsonObject answer = QJsonDocument::fromJson(body).object(); // not an object: no keys
    RecruitmentsAnswer read;
    read.recruits = peopleOf(answer, QStringLiteral("data"));
    read.allRecruits = peopleOf(answer, QStringLiteral("data_all"));
    // Read through json::integer, so a count sent as text ("12") reads as 12, and an absent or
    // unreadable count reads as 0.
    read.total = json::integer(answer.value(QStringLiteral("recruitments_total_count")));
    return read;
}

} // namespace vk
