/*
 * Turns the server's line-and-piece replies into a SiteParameters record and into the items of the
 * indication list. IsClinicSetUp and ParseSiteParameters read the same four-line reply
 * independently, so a caller can test it before using the parsed values. The automatic indication
 * codes that parsing yields are of the kind IndicationItemsFrom takes to filter a second reply.
 * The functions keep no state; the outcome depends only on the arguments.
 */
#include "app/logic/SiteParameters.h"

#include "app/logic/PieceText.h"

namespace app {

bool IsClinicSetUp(const QStringList& reply) {
    // The whole line is compared, so one with 16 or 18 carets goes on to the heading test.
    if (LineAt(reply, 0) == QString(17, u'^'))
        return false;
    // The same piece is parsed below as LetterHeading; the two positions must change together.
    return !Pc(LineAt(reply, 1), 5).isEmpty();
}

// Order item pieces of "0" mean no item.
static QString OrderItem(const QString& text) {
    return text == u"0" ? QString() : text;
}

SiteParameters ParseSiteParameters(const QStringList& reply) {
    const QString l1 = LineAt(reply, 0), l2 = LineAt(reply, 1), l3 = LineAt(reply, 2), l4 = LineAt(reply, 3);
    SiteParameters p;
    p.ClinicName = Pc(l1, 1);
    p.StartNoteTitle = Pc(l1, 4);
    p.ClinicNoteTitle = Pc(l1, 5);
    p.DischargeNoteTitle = Pc(l1, 6);
    p.PhoneSimpleCode = Pc(l1, 7);
    p.SubsequentOfficeCode = Pc(l1, 8);
    p.PhoneComplexCode = Pc(l1, 9);
    p.OrientationClassCode = Pc(l1, 10);
    p.InitialOfficeCode = Pc(l1, 11);
    // 999 is also the field's default in the struct. Only the value 1 has an effect here: it makes
    // ConsultService be read further down.
    p.ConsultResolution = WholeNumber(Pc(l1, 12), 999);
    p.EncounterCreditEnabled = Pc(l1, 13);
    p.LetterVisitCode = Pc(l1, 14);
    p.SiteAddress1 = Pc(l1, 16);
    p.SiteAddress2 = Pc(l1, 17);
    p.SiteAddress3 = Pc(l1, 18);

    p.LetterSigner = Pc(l2, 1);
    p.LetterSignerTitle = Pc(l2, 2);
    p.LetterClinicName = Pc(l2, 3);
    // One caret piece carries both numbers: "A|B" gives phone "A" and fax "B".
    p.ClinicPhone = Pc(Pc(l2, 4), 1, u'|');
    p.ClinicFax = Pc(Pc(l2, 4), 2, u'|');
    p.LetterHeading = Pc(l2, 5);
    bool ok = false;
    const double strength = Pc(l2, 6).trimmed().toDouble(&ok);
    // Empty or non-numeric text fails the conversion and gives 5, while "0" converts and stays 0.
    p.DefaultPillStrength = ok ? strength : 5;
    // An empty piece is stored as "0", which AppointmentTimeEnabled reads as off.
    p.DrawTimeMode = Pc(l2, 7).isEmpty() ? QStringLiteral("0") : Pc(l2, 7);
    p.TollFreePhone = Pc(l2, 8);

    const QString locations = Pc(l3, 1), orders = Pc(l3, 2);
    p.FaceToFaceLocation = Pc(locations, 1, u'|');
    p.PhoneLocation = Pc(locations, 2, u'|');
    p.NoCreditLocation = Pc(locations, 3, u'|');
    // Orders of "0|12" leave InrOrderItem empty and set CbcOrderItem to "12".
    p.InrOrderItem = OrderItem(Pc(orders, 1, u'|'));
    p.CbcOrderItem = OrderItem(Pc(orders, 2, u'|'));
    p.Line3Piece3 = Pc(l3, 3);
    p.Line3Piece4 = Pc(l3, 4);
    p.EncounterCode = Pc(l3, 5);
    if (p.ConsultResolution == 1)
        p.ConsultService = Pc(l3, 6);
    p.LetterTemplateFolder = Pc(l3, 8);
    p.AutoPrimaryIndicationCode = Pc(l3, 9);
    p.AutoPrimaryIndicationText = Pc(l3, 10);
    p.ICD10Active = Pc(l3, 11) == u"1";

    p.AutoSecondaryIndicationCode = Pc(l4, 1);
    p.AutoSecondaryIndicationText = Pc(l4, 2);
    return p;
}

std::optional<QStringList> IndicationItemsFrom(const QStringList& reply, const QString& autoPrimaryCode,
                                               const QString& autoSecondaryCode) {
    // An empty reply is as unusable as the "0" marker: taking it would leave "Other" alone.
    if (reply.isEmpty() || LineAt(reply, 0) == u"0")
        return std::nullopt;
    QStringList items;
    for (const QString& line : reply) {
        const QString code = Pc(line, 2);
        // The empty check keeps lines that have no code; without it they would equal an unset
        // automatic code and be dropped.
        if (!code.isEmpty() && (code == autoPrimaryCode || code == autoSecondaryCode))
            continue;
        items << line;
    }
    // Added after filtering, so a reply whose lines were all left out still yields a list with
    // this one item.
    items << QStringLiteral("Other");
    return items;
}

QStringList BuiltInIndications() {
    return {QStringLiteral("A Fib"), QStringLiteral("A Flutter"),       QStringLiteral("CVA"),
            QStringLiteral("DVT"),   QStringLiteral("Hypercoag state"), QStringLiteral("PE"),
            QStringLiteral("TIA"),   QStringLiteral("Valve-tissue"),    QStringLiteral("Valve-Mech"),
            QStringLiteral("other")};
}

} // namespace app
