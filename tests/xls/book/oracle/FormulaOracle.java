// Reference formula texts for the corpus: every formula cell of every worksheet of every
// workbook, as Apache POI's HSSF reader spells it (getCellFormula). One JSON line per
// cell: {"file", "sheet" (0-based index among POI's sheets), "name", "row", "col"
// (0-based), "formula"} or, when POI cannot render the cell, "error" instead of
// "formula"; a workbook POI cannot open gives {"file", "error"}.
//
// Build and run (Debian's libapache-poi-java):
//   CP=$(ls /usr/share/java/{poi,commons-collections4,commons-math3,commons-codec,log4j-api,log4j-1.2,SparseBitSet}*.jar 2>/dev/null | tr '\n' :)
//   javac -cp "$CP" -d /tmp/oracle FormulaOracle.java
//   java -cp "$CP:/tmp/oracle" FormulaOracle /work/shared/corpus/files > ../corpus_formulas_poi.jsonl
import java.io.File;
import java.io.FileInputStream;
import java.util.Arrays;
import org.apache.poi.hssf.usermodel.HSSFWorkbook;
import org.apache.poi.ss.usermodel.Cell;
import org.apache.poi.ss.usermodel.CellType;
import org.apache.poi.ss.usermodel.Row;
import org.apache.poi.ss.usermodel.Sheet;

public class FormulaOracle {
  static String json(String s) {
    StringBuilder b = new StringBuilder("\"");
    for (char c : s.toCharArray()) {
      if (c == '"' || c == '\\') b.append('\\').append(c);
      else if (c < 0x20) b.append(String.format("\\u%04x", (int) c));
      else b.append(c);
    }
    return b.append('"').toString();
  }

  static String describe(Throwable e) {
    String m = e.getMessage();
    return e.getClass().getSimpleName() + (m == null ? "" : ": " + m.split("\n")[0]);
  }

  public static void main(String[] args) throws Exception {
    File[] files = new File(args[0]).listFiles((d, n) -> n.toLowerCase().endsWith(".xls"));
    Arrays.sort(files);
    for (File f : files) {
      String head = "{\"file\": " + json(f.getName());
      HSSFWorkbook wb;
      try (FileInputStream in = new FileInputStream(f)) {
        wb = new HSSFWorkbook(in);
      } catch (Throwable e) {
        System.out.println(head + ", \"error\": " + json(describe(e)) + "}");
        continue;
      }
      for (int s = 0; s < wb.getNumberOfSheets(); ++s) {
        Sheet sheet = wb.getSheetAt(s);
        for (Row row : sheet) {
          for (Cell cell : row) {
            if (cell.getCellType() != CellType.FORMULA) continue;
            String line = head + ", \"sheet\": " + s + ", \"name\": " + json(sheet.getSheetName()) + ", \"row\": "
                + cell.getRowIndex() + ", \"col\": " + cell.getColumnIndex();
            try {
              line += ", \"formula\": " + json(cell.getCellFormula());
            } catch (Throwable e) {
              line += ", \"error\": " + json(describe(e));
            }
            System.out.println(line + "}");
          }
        }
      }
      wb.close();
    }
  }
}
