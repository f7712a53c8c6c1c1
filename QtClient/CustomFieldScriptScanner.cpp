#include "QtClient/CustomFieldScriptScanner.h"

CustomFieldScriptScanner::CustomFieldScriptScanner(QObject* parent) : InventoryScanner(parent) {}
CustomFieldScriptScanner::~CustomFieldScriptScanner() { waitForScan(); }
void CustomFieldScriptScanner::setFieldList(const CustomFieldList& list)
{
    QMutexLocker lock(&m_mutex);
    m_fieldList = list;
}
HXIMacOSClient CustomFieldScriptScanner::runScanner() { return {}; }
