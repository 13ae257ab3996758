// Reference read of the first sheet's comments, pictures and hyperlinks of every corpus
// workbook, by an independent reader. Run once; its output is committed beside it:
//   javac -cp /usr/share/java/poi.jar -d /tmp/oracle tests/xls/sheet/oracle/DrawingObjects.java
//   java -cp /tmp/oracle:/usr/share/java/poi.jar:/usr/share/java/commons-collections4.jar:/usr/share/java/commons-math3.jar \
//     DrawingObjects ../shared/corpus/files > tests/xls/sheet/oracle/drawing_objects.poi.jsonl
// One JSON object per line and workbook: {"file", "sheet", "notes", "pictures", "links"}
// or {"file", "error"} when the reader refuses the file.
import java.io.File;
import java.io.FileInputStream;
import java.security.MessageDigest;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;

import org.apache.poi.hssf.usermodel.*;
import org.apache.poi.ss.util.CellAddress;

public class DrawingObjects {
  static String q(String s) {
    if (s == null) return "null";
    StringBuilder b = new StringBuilder("\"");
    for (char c : s.toCharArray()) {
      switch (c) {
        case '"': b.append("\\\""); break;
        case '\\': b.append("\\\\"); break;
        case '\n': b.append("\\n"); break;
        case '\r': b.append("\\r"); break;
        case '\t': b.append("\\t"); break;
        default:
          if (c < 0x20) b.append(String.format("\\u%04x", (int) c));
          else b.append(c);
      }
    }
    return b.append('"').toString();
  }

  static String sha256(byte[] d) throws Exception {
    StringBuilder b = new StringBuilder();
    for (byte x : MessageDigest.getInstance("SHA-256").digest(d)) b.append(String.format("%02x", x & 0xff));
    return b.toString();
  }

  static void pictures(HSSFShapeContainer c, boolean top, List<String> out) throws Exception {
    for (HSSFShape s : c.getChildren()) {
      if (s instanceof HSSFShapeGroup) {
        pictures((HSSFShapeGroup) s, false, out);
      } else if (s instanceof HSSFPicture) {
        HSSFPicture p = (HSSFPicture) s;
        String anchor = "null";
        if (top && p.getAnchor() instanceof HSSFClientAnchor) {
          HSSFClientAnchor a = (HSSFClientAnchor) p.getAnchor();
          anchor = "[" + a.getRow1() + ", " + a.getCol1() + ", " + a.getRow2() + ", " + a.getCol2() + "]";
        }
        String ext = "null", size = "null", hash = "null";
        try {
          HSSFPictureData d = p.getPictureData();
          if (d != null) {
            byte[] bytes = d.getData();
            ext = q(d.suggestFileExtension());
            size = Integer.toString(bytes.length);
            hash = q(sha256(bytes));
          }
        } catch (Exception e) {
          ext = q("exception");
        }
        out.add("[" + ext + ", " + anchor + ", " + size + ", " + hash + "]");
      }
    }
  }

  public static void main(String[] args) throws Exception {
    File[] files = new File(args[0]).listFiles();
    Arrays.sort(files);
    for (File f : files) {
      StringBuilder o = new StringBuilder("{\"file\": " + q(f.getName()));
      try (FileInputStream in = new FileInputStream(f); HSSFWorkbook wb = new HSSFWorkbook(in)) {
        HSSFSheet sheet = wb.getSheetAt(0);
        o.append(", \"sheet\": ").append(q(sheet.getSheetName()));
        List<String> notes = new ArrayList<>();
        Map<CellAddress, HSSFComment> comments = new TreeMap<>(sheet.getCellComments());
        for (Map.Entry<CellAddress, HSSFComment> e : comments.entrySet()) {
          HSSFRichTextString t = e.getValue().getString();
          notes.add("[" + e.getKey().getRow() + ", " + e.getKey().getColumn() + ", " + q(t == null ? null : t.getString()) + "]");
        }
        List<String> pics = new ArrayList<>();
        HSSFPatriarch patriarch = sheet.getDrawingPatriarch();
        if (patriarch != null) pictures(patriarch, true, pics);
        List<String> links = new ArrayList<>();
        for (org.apache.poi.ss.usermodel.Hyperlink h : sheet.getHyperlinkList()) {
          HSSFHyperlink l = (HSSFHyperlink) h;
          links.add("[" + l.getFirstRow() + ", " + l.getFirstColumn() + ", " + l.getLastRow() + ", " + l.getLastColumn()
              + ", " + q(String.valueOf(l.getType())) + ", " + q(l.getAddress()) + ", " + q(l.getLabel()) + ", "
              + q(l.getTextMark()) + "]");
        }
        o.append(", \"notes\": [").append(String.join(", ", notes)).append("]");
        o.append(", \"pictures\": [").append(String.join(", ", pics)).append("]");
        o.append(", \"links\": [").append(String.join(", ", links)).append("]");
      } catch (Throwable e) {
        o.append(", \"error\": ").append(q(e.getClass().getSimpleName()));
      }
      System.out.println(o.append("}"));
    }
  }
}
