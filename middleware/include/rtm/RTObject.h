// The base of every component: callbacks, ports, configuration and the
// execution context that drives them.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <rtm/idl/generated/RTC.hh>

#include "coil/Properties.h"
#include "rtm/ConfigAdmin.h"
#include "rtm/ExecutionContext.h"
#include "rtm/InPortBase.h"
#include "rtm/OutPortBase.h"

namespace RTC
{
class Manager;

class RTObject_impl
{
public:
  explicit RTObject_impl(Manager* manager);
  RTObject_impl(const RTObject_impl&) = delete;
  RTObject_impl& operator=(const RTObject_impl&) = delete;
  virtual ~RTObject_impl();

  // The callbacks, in the middleware's order; each does nothing by default.
  virtual ReturnCode_t onInitialize();
  virtual ReturnCode_t onFinalize();
  virtual ReturnCode_t onStartup(UniqueId ec_id);
  virtual ReturnCode_t onShutdown(UniqueId ec_id);
  virtual ReturnCode_t onActivated(UniqueId ec_id);
  virtual ReturnCode_t onDeactivated(UniqueId ec_id);
  virtual ReturnCode_t onExecute(UniqueId ec_id);
  virtual ReturnCode_t onAborting(UniqueId ec_id);
  virtual ReturnCode_t onError(UniqueId ec_id);
  virtual ReturnCode_t onReset(UniqueId ec_id);
  virtual ReturnCode_t onStateUpdate(UniqueId ec_id);
  virtual ReturnCode_t onRateChanged(UniqueId ec_id);

  // Registration refuses a second port of the same name; removal ends the
  // port's connections and refuses a port that is not registered.
  bool addInPort(const char* name, InPortBase& port);
  bool addOutPort(const char* name, OutPortBase& port);
  bool removeInPort(InPortBase& port);
  bool removeOutPort(OutPortBase& port);

  template <class VarType>
  bool bindParameter(const char* key, VarType& var, const char* defaultText,
                     bool (*conversion)(VarType&, const char*) = coil::stringTo)
  {
    return m_configsets.bindParameter(key, var, defaultText, conversion);
  }

  // Host side, used by the manager and the tools.
  void setProperties(const coil::Properties& properties);
  const coil::Properties& getProperties() const { return m_properties; }
  std::string getInstanceName() const;
  std::string getTypeName() const;
  // onInitialize, then the active configuration set; false on an error result.
  bool initialize(const coil::Properties& activeConfiguration);
  // Stops the execution context and calls onFinalize.
  void finalize();
  void startExecution(double rateHz, bool stepped);
  ExecutionContext& getExecutionContext();
  ConfigAdmin& configuration() { return m_configsets; }
  std::vector<PortBase*> getPorts() const;
  PortBase* getPort(const std::string& name) const;
  InPortBase* getInPort(const std::string& name) const;
  OutPortBase* getOutPort(const std::string& name) const;
  // Runs visit on every registered port, or on the named one (false when
  // there is none), while no port can be removed.
  void visitPorts(const std::function<void(PortBase&)>& visit) const;
  bool visitPort(const std::string& name, const std::function<void(PortBase&)>& visit) const;

protected:
  Manager* m_pManager;

private:
  bool addPort(const char* name, PortBase& port);
  bool removePort(PortBase& port);

  coil::Properties m_properties;
  ConfigAdmin m_configsets;
  mutable std::mutex m_portsMutex;
  std::vector<PortBase*> m_ports;
  std::unique_ptr<ExecutionContext> m_executionContext;
};
}  // namespace RTC
