#pragma once
// While a broker window is open, the program's help file is the broker's own help file
// ("clagent.hlp" in the folder of the machine setting "Broker/BrokerDr"); the earlier one comes
// back afterwards. The program keeps its help file in the application property "helpFile".
#include <QString>
#include <QVariant>

namespace signon {

QString BrokerHelpFile();

class TBrokerHelpScope {
public:
    TBrokerHelpScope() = default;
    ~TBrokerHelpScope() { End(); }
    TBrokerHelpScope(const TBrokerHelpScope&) = delete;
    TBrokerHelpScope& operator=(const TBrokerHelpScope&) = delete;

    void Begin();
    void End();

private:
    bool FActive = false;
    QVariant FPrevious;
};

} // namespace signon
