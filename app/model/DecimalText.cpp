#include "app/model/DecimalText.h"

#include <QLocale>

namespace tempello {

std::string decimalText(double value, int places) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', places).toStdString();
}

}  // namespace tempello
